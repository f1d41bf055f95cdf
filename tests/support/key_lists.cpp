// Test support: key sequences.
#include "key_lists.h"
#include "support/scripted.h"

// Builds key sequences that tests join and then queue in order. The unsigned loop variable keeps
// bytes from 0x80 up positive as key codes.
KeyList Typed(const std::string& text) {
  KeyList keys;
  for (unsigned char c : text) keys.push_back(c);
  return keys;
}

KeyList Repeat(int key, int times) { return KeyList(times, key); }

KeyList operator+(KeyList a, const KeyList& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void QueueKeys(const KeyList& keys) {
  for (int key : keys) ScriptKey(key);
}
