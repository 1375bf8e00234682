#!/usr/bin/env bash
# `cmake --install` of the build into a staging DESTDIR: both programs, both
# manual pages, the documentation, the examples and the completion, where
# a user's system looks for them; the installed programs print the version
# of project(); man renders each installed page without a warning.
# Usage: install_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1 version=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$stage.log" 2>&1 || {
  cat "$stage.log"
  rm -f "$stage.log"
  exit 1
}
rm -f "$stage.log"
root=$stage/usr
for file in bin/zorbu bin/zorbu-run share/man/man1/zorbu.1 share/man/man1/zorbu-run.1 \
  share/doc/zorbu/README.md share/doc/zorbu/examples/sum.s19 share/doc/zorbu/examples/lab/maxof.s19 \
  share/bash-completion/completions/zorbu share/bash-completion/completions/zorbu-run; do
  [[ -f $root/$file ]] || fail "no $file in the installation"
done
for program in zorbu zorbu-run; do
  [[ -x $root/bin/$program ]] || fail "bin/$program is not executable"
  got=$("$root/bin/$program" --version)
  [[ $got == "$program $version" ]] || fail "installed $program --version printed '$got', not '$program $version'"
  # man looks for it by name under the staged tree, then renders it.
  page=$root/share/man/man1/$program.1
  grep -q "zorbu $version" "$page" || fail "$program.1 does not carry version $version"
  grep -q '@[A-Z_]*@' "$page" && fail "$program.1 holds an unfilled @NAME@"
  if command -v man >/dev/null 2>&1; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man --warnings -l $program.1: $warnings"
    MANWIDTH=80 man -M "$root/share/man" "$program" 2>/dev/null | grep -q "^NAME" ||
      fail "man -M $root/share/man $program finds no page"
  fi
done
# The examples' build script keeps its execute bit.
[[ -x $root/share/doc/zorbu/examples/build.sh ]] || fail "examples/build.sh lost its execute bit"
# The completion script defines the completion of both commands.
complete_lines=$(bash -c "source '$root/share/bash-completion/completions/zorbu' && complete -p zorbu zorbu-run" 2>&1)
[[ $(grep -c '_zorbu_complete' <<<"$complete_lines") == 2 ]] || fail "completion: $complete_lines"

((failures == 0)) && echo "install: $(cd "$stage" && find . -type f | wc -l) files staged, version $version"
exit $((failures > 0))
