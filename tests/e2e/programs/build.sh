#!/bin/sh
# Rebuilds the S19 files of the programs in this folder, laid out as the
# stepping tests' programs are.
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/../../tui/programs/build.sh" "$here"
