#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# Checks what a build installs, as someone building on it would: installs the build into a
# folder of its own, builds the consumer project of tests/consumer against that tree with
# find_package(Tavro), checks that the installed tavro-panel reads the user's class registry,
# registers the installed module and runs the consumer, a form compiled with uic and the
# installed tavro-panel on it; makes the Debian package and checks its layout, contents, scripts
# and dependencies, and runs lintian on it where lintian is installed: an error (E:) or any tag on the copyright file fails the check. Usage: scripts/check_packaging.sh BUILD_DIR (a build that is already built). Its
# output goes to BUILD_DIR/packaging.log, shown on failure.
set -euo pipefail
. "$(dirname "$0")/arguments.sh" "$@"
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
log=$build/packaging.log
stage=$build/stage
: >"$log"
fail() {
  cat "$log" >&2
  echo "check_packaging: $1 (the output is above and in $log)" >&2
  exit 1
}

rm -rf "$stage"
cmake --install "$build" --prefix "$stage" >>"$log" 2>&1 || fail "cmake --install failed"
# The library folder the tree was configured with: lib under /usr/local, the multiarch folder
# under /usr.
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
for f in bin/tavro-panel $libdir/tavro/Tavro.so $libdir/tavro/TavroWebEngine.so $libdir/tavro/TavroMedia.so include/tavro/com.h include/tavro/tavro.h include/tavro/site.h \
  include/tavro/class_registry.h include/tavro/form_controls.h include/tavro/installation_texts.h $libdir/libtavro-class-registry.a $libdir/cmake/Tavro/TavroConfig.cmake \
  $libdir/cmake/Tavro/TavroTargets.cmake $libdir/cmake/Tavro/TavroConfigVersion.cmake \
  share/tavro/examples/panel/variables.json share/tavro/examples/mosquitto/tavro.conf share/doc/tavro/README.md \
  share/doc/tavro/copyright \
  share/man/man1/tavro-panel.1.gz share/man/man1/tavro-check.1.gz share/man/man1/tavro-notify.1.gz \
  lib/systemd/system/tavro-notify.service etc/tavro/notify.json; do
  [ -e "$stage/$f" ] || fail "the installed tree lacks $f"
done
consumer=$build/consumer
cmake -S "$here/tests/consumer" -B "$consumer" -DCMAKE_PREFIX_PATH="$stage" >>"$log" 2>&1 &&
  cmake --build "$consumer" >>"$log" 2>&1 || fail "the consumer project does not build against the installed tree"
# An installed program reads the user's registry, not the build's, even installed into the
# build tree.
home=$(mktemp -d)
unregistered=$(env -u TAVRO_REGISTRY -u XDG_DATA_HOME HOME="$home" \
  "$stage/bin/tavro-panel" --headless --root "$stage/share/tavro/examples/panel" 2>&1) && status=0 || status=$?
echo "$unregistered" >>"$log"
rm -rf "$home"
[ "$status" = 1 ] && grep -qF "is not registered in $home/.local/share/tavro/classes.reg or" <<<"$unregistered" ||
  fail "the installed tavro-panel does not read the user's class registry"
export TAVRO_REGISTRY=$build/stage-classes.reg
rm -f "$TAVRO_REGISTRY"
"$stage/bin/tavro-panel" --register --module "$stage/$libdir/tavro/Tavro.so" >>"$log" 2>&1 ||
  fail "the installed tavro-panel cannot register the installed module"
QT_QPA_PLATFORM=offscreen "$consumer/tavro_consumer" "$stage/share/tavro/examples/panel" --screenshot "$build/consumer.png" >>"$log" 2>&1 ||
  fail "the consumer, a complete host, cannot show the installed example with the installed module"
# A form from Qt Designer compiled with uic against the installed headers and example form.
QT_QPA_PLATFORM=offscreen "$consumer/tavro_compiled_form" "$stage/share/tavro/examples/panel" --screenshot "$build/compiled_form.png" >>"$log" 2>&1 ||
  fail "the installed example form, compiled with uic, does not show the installed example"
"$stage/bin/tavro-panel" --headless --strict --root "$stage/share/tavro/examples/panel" >>"$log" 2>&1 ||
  fail "the installed tavro-panel does not show the installed example"
"$stage/bin/tavro-panel" --unregister --module "$stage/$libdir/tavro/Tavro.so" >>"$log" 2>&1 ||
  fail "the installed tavro-panel cannot unregister the installed module"
unset TAVRO_REGISTRY

rm -f "$build"/tavro_*.deb
(cd "$build" && cpack -G DEB) >>"$log" 2>&1 || fail "cpack -G DEB failed"
deb=$(ls "$build"/tavro_*.deb)
contents=$(dpkg-deb --contents "$deb")
# Debian's layout, whatever prefix the tree was configured for: /usr, the multiarch folder, /var
# and /etc.
multiarch=$(gcc -print-multiarch)
if grep -q ' \./usr/local/' <<<"$contents"; then fail "the package installs under /usr/local"; fi
for f in ./usr/bin/tavro-panel ./usr/lib/$multiarch/tavro/Tavro.so ./usr/lib/$multiarch/tavro/TavroWebEngine.so \
  ./usr/lib/$multiarch/tavro/TavroMedia.so ./usr/include/tavro/tavro.h ./usr/lib/$multiarch/libtavro-class-registry.a \
  ./usr/lib/$multiarch/cmake/Tavro/TavroConfig.cmake ./usr/share/tavro/examples/panel/variables.json \
  ./usr/share/tavro/examples/forms/help.ui \
  ./usr/share/tavro/examples/mosquitto/tavro.conf \
  ./usr/share/doc/tavro/copyright ./usr/share/man/man1/tavro-notify.1.gz ./usr/lib/systemd/system/tavro-notify.service \
  ./etc/tavro/notify.json; do
  grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done
grep -q "/qt6/plugins/designer/libtavro_designer_plugin.so\$" <<<"$contents" || fail "the package lacks the Designer plugin"
# The controls' code is in the package once: the module, and no second copy for the programs.
[ "$(grep -c '/Tavro\.so$' <<<"$contents")" -eq 1 ] || fail "the package holds the module more than once"
if grep -q 'in-process' <<<"$contents"; then fail "the package holds an in-process copy of the controls' code"; fi
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -tf -)
grep -q '^\./prerm$' <<<"$control" || fail "the package does not unregister the module"
grep -q '^\./postrm$' <<<"$control" || fail "purging the package leaves its class registry behind"
for script in postinst prerm postrm; do
  body=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./$script)
  if grep -q /usr/local <<<"$body"; then fail "the package's $script names /usr/local"; fi
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./postinst | grep -q 'TAVRO_REGISTRY="/var/lib/tavro/classes.reg" /usr/bin/tavro-panel --register --module /usr/lib/'"$multiarch"'/tavro/Tavro.so' ||
  fail "the package does not register its module in /var/lib/tavro/classes.reg"
# The programs and the host helper look for the system's registry where the package keeps it.
unpacked=$(mktemp -d)
dpkg-deb -x "$deb" "$unpacked"
# (Its texts are Qt's, in UTF-16: strings -el reads them.)
texts=$( (strings -a "$unpacked/usr/bin/tavro-panel"; strings -a -el "$unpacked/usr/bin/tavro-panel"))
grep -qF /var/lib/tavro/classes.reg <<<"$texts" || fail "the packaged tavro-panel does not read /var/lib/tavro/classes.reg"
if grep -qF /usr/local <<<"$texts"; then fail "the packaged tavro-panel names /usr/local"; fi
rm -rf "$unpacked"
[ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles)" = /etc/tavro/notify.json ] ||
  fail "the gateway's configuration is not a conffile"
depends=$(dpkg-deb --field "$deb" Depends)
grep -q libqt6core6 <<<"$depends" || fail "the package's dependencies were not worked out"
grep -q fonts-dejavu-core <<<"$depends" || fail "the package does not depend on the default font"
dpkg-deb --field "$deb" Recommends | grep -q gstreamer1.0-libav || fail "the package does not recommend the video codecs"
if command -v lintian >/dev/null; then
  findings=$(lintian --display-info --pedantic --tag-display-limit 0 "$deb" 2>>"$log") || true
  echo "$findings" >>"$log"
  if grep -q '^E: ' <<<"$findings"; then fail "lintian finds errors in the package"; fi
  # The copyright file's tags (a licence or file paragraph lintian finds wrong or missing).
  if grep -qiE '^[EWIP]: .*(copyright|licen[cs]e|dep5)' <<<"$findings"; then
    fail "lintian finds a fault in the package's copyright file"
  fi
  if grep -q '^[EW]: ' <<<"$findings"; then echo "check_packaging: lintian's warnings are in $log" >&2; fi
fi
echo "check_packaging: $(basename "$deb") and the consumer build are fine"
