// Test support: temporary program folders and CR LF text.
#include "program_folder.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Gives a test its own host directory, made by the constructor and deleted with its contents by
// the destructor. In between, files are read and written whole under names relative to path_, in
// binary mode so that CR LF text keeps its exact bytes.
ProgramFolder::ProgramFolder() {
  std::string pattern = (fs::temp_directory_path() / "qmxtest.XXXXXX").string();
  // mkdtemp overwrites the XXXXXX in place, so it needs a writable copy ending in zero.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  path_ = mkdtemp(buf.data());
}

ProgramFolder::~ProgramFolder() {
  std::error_code ec;
  // A test may have removed write permission, which would keep remove_all from deleting the
  // entries. Errors go to ec because a destructor must not throw.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void ProgramFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ + "/" + name, std::ios::binary);
  out << bytes;
}

std::string ProgramFolder::Read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ProgramFolder::Exists(const std::string& name) const {
  return fs::exists(path_ + "/" + name);
}

std::vector<std::string> ProgramFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename());
  // Directory iteration has no fixed order; sorting makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}
