#!/bin/sh
# Renders a manual page as plain ASCII text with CR LF line ends, for the
# Windows package (so that "type" shows it right in any code page); copies
# the source when no man program is there.
#   man_to_text.sh PAGE.1 OUT.txt
if command -v man >/dev/null 2>&1 && command -v col >/dev/null 2>&1; then
  # The C locale makes the formatter write ASCII hyphens and quotes.
  LC_ALL=C MANWIDTH=78 man -l "$1" 2>/dev/null | col -bx | sed 's/$/\r/' > "$2" && [ -s "$2" ] || \
    sed 's/$/\r/' "$1" > "$2"
else
  sed 's/$/\r/' "$1" > "$2"
fi
if LC_ALL=C grep -q '[^[:print:][:space:]]' "$2"; then
  echo "man_to_text.sh: $2 holds bytes that are not ASCII" >&2
  rm -f "$2"
  exit 1
fi
