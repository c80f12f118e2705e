#!/bin/sh
# Renders a manual page as plain text with CR LF line ends, for the
# Windows package; copies the source when no man program is there.
#   man_to_text.sh PAGE.1 OUT.txt
if command -v man >/dev/null 2>&1 && command -v col >/dev/null 2>&1; then
  MANWIDTH=78 man -l "$1" 2>/dev/null | col -bx | sed 's/$/\r/' > "$2" && [ -s "$2" ] && exit 0
fi
sed 's/$/\r/' "$1" > "$2"
