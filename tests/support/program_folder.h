// Test support: a temporary host folder (a program folder, drive C:) and CR LF
// text. Depends on nothing of the program, so every test binary can use it.
#pragma once
#include <string>
#include <vector>

// A fresh folder under the system's temporary directory, removed at the end.
class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  const std::string& Path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;   // "" when missing
  bool Exists(const std::string& name) const;
  std::vector<std::string> Names() const;            // host names, sorted

 private:
  std::string path_;
};

// Lines joined, each ended by CR LF.
std::string CrLf(const std::vector<std::string>& lines);
