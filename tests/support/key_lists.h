// Test support: key sequences as lists of key codes, built from text and
// joined with +, and queued as script items.
#pragma once
#include <string>
#include <vector>

using KeyList = std::vector<int>;

KeyList Typed(const std::string& text);   // each byte as a key
KeyList Repeat(int key, int times);
KeyList operator+(KeyList a, const KeyList& b);
void QueueKeys(const KeyList& keys);       // ScriptKey for each
