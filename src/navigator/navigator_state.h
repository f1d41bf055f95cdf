// What the navigator keeps from one pass to the next (and the desktop from
// its first drawing on); a run starts from these defaults.
#pragma once

struct NavigatorStateRecord {
  bool DesktopShown = false;    // the title bar is on the screen
  // The rebuild under way leaves the highlight of its last menu where the
  // user had it (the menu's LastIndex) rather than on SavedIndex.
  bool KeepHighlight = false;
  bool TypedAhead = false;      // the key of this pass was typed before the notice came
  // Set when a save found the file changed elsewhere: an F10 as the very
  // next key saves over it.
  bool SaveOverNext = false;
};
extern NavigatorStateRecord NavigatorState;
