#!/usr/bin/env bash
# Pictures of the screens: builds the project, then runs the screenshot program on a virtual
# X server (xvfb-run) at 1280 x 800. Each state starts the real main form afresh against the
# test application server (in the program, with its sample data) and is saved as one PNG into
# a folder, which is printed at the end. A picture has the window's real size: a state whose
# window grew past 1280 x 800 is saved whole and reported as an error (FEHLER).
#
#     bash scripts/screenshots.sh [folder] [state ...]
#
# folder: default build/screenshots; its old pictures are removed first. state: only these
# states (their names: build/tests/vaqScreenshots --list).
#
# Adding the states of a screen (tests/screenshots/):
#   1. Write states_<group>.cpp with a function `QList<ScreenshotState> <Group>States()`
#      returning one entry per picture: {name, description, steps}. The steps get a
#      ScreenshotContext: the main form just shown (Form), the test server (Server: add
#      faults such as delays or errors; they are cleared after each state) and helpers that
#      act as a user does: LogIn(user, password), WaitForView(view name), WaitBusy(),
#      WaitError(), Type(text), Press(key), Tap(widget), Find<T>(object name) in the current
#      view. Return false, with the reason in Error, when the state is not reached.
#   2. Declare the function in ScreenshotStates.h and add it to AllScreenshotStates().
# CTest (screenshots_smoke) runs every state offscreen, so a state that no longer works, no
# longer fits 1280 x 800, has a control (a grid's row buttons too) lower than a finger or a
# grid's fixed band not wholly in view fails the tests. Look at the pictures as a warehouse
# user would.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VAQ_BUILD_DIR:-$root/build}"
bash "$root/scripts/setup.sh"

folder="${1:-$build/screenshots}"
[ $# -gt 0 ] && shift
mkdir -p "$folder"
rm -f "$folder"/*.png

# The program prints each picture and, last, the folder.
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$build/tests/vaqScreenshots" "$folder" "$@"
