// One-line text fields: EditField (insert/overwrite, scrolling, masking) and
// ReadPassword (masked echo), and TrimField for accepted text.
#pragma once
#include <cstdint>

int16_t EditField(int16_t column, int16_t row, int16_t maxlen, char* buffer,
                  int16_t attr, int16_t width, int16_t masked = 0);
int16_t ReadPassword(int16_t column, int16_t row, int16_t maxlen, char* buffer, int16_t attr);
int16_t TrimField(int16_t maxlen, char* buffer);
// Whether an accepted text leaves a text longer than its field whole: true
// when whole is longer than maxlen and its first maxlen characters, trimmed,
// read as edited, so the user did not change what the field showed of it.
bool KeepsLongText(const char* whole, int16_t maxlen, const char* edited);
