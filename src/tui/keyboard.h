// Keys in one code space: the character code, or 1000 plus the BIOS scan code.
#pragma once
#include <cstdint>

enum KeyCode : int16_t {
  KeyBackspace = 8, KeyTab = 9, KeyEnter = 13, KeyEsc = 27, KeySpace = 32,
  KeyAltE = 1018, KeyAltI = 1023, KeyAltP = 1025, KeyAltD = 1032, KeyAltX = 1045,
  KeyAltC = 1046, KeyAltB = 1048, KeyAltM = 1050,
  KeyF1 = 1059, KeyF2, KeyF3, KeyF4, KeyF5, KeyF6, KeyF7, KeyF8, KeyF9, KeyF10,
  KeyHome = 1071, KeyUp = 1072, KeyPgUp = 1073, KeyLeft = 1075, KeyRight = 1077,
  KeyEnd = 1079, KeyDown = 1080, KeyPgDn = 1081, KeyIns = 1082, KeyDel = 1083,
  KeyShiftF5 = 1088, KeyShiftF6, KeyShiftF7, KeyShiftF8,
  KeyAltF5 = 1108, KeyAltF6, KeyAltF7, KeyAltF8,
  KeyCtrlDel = 1147,
};

int16_t GetKey(int16_t flush);  // waits for a key
void RejectKey();               // drops type-ahead, then Beep
void DropTypedAhead();          // drops type-ahead, silently
// How many keys are typed ahead (at most the BIOS buffer's 15), after the
// host's waiting input has been taken in.
int16_t KeysTypedAhead();

// The character a key types into a text: the code of an ordinary key; 0 for
// an extended key (1000 and above), which types nothing.
inline uint8_t TypedChar(int16_t key) { return key > 0 && key < 1000 ? uint8_t(key) : 0; }
