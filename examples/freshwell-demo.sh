#!/usr/bin/env bash
# Tries an update run of freshwell against a local server:
#   1. starts freshwell_serve (a small HTTP server of the build) on a folder,
#   2. signs a sample release with the test key (openssl command-line tool):
#      an installer script and the update information that lists it,
#   3. writes freshwell.ini with the server's address and the test key,
#   4. starts freshwell as the host does ("/u" product, version, mutex) from a
#      product folder, answering "Yes" to the offer,
#   and shows what the window shows. Pictures of the window land in
#   BUILD/snapshots/freshwell-demo/.
# Usage: examples/freshwell-demo.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
bin=$build/bin
fixtures=$root/freshwell/tests/fixtures
for program in freshwell freshwell_serve; do
  if [[ ! -x $bin/$program ]]; then
    echo "freshwell-demo: $bin/$program is missing; build first: cmake --build $build" >&2
    exit 1
  fi
done

work=$(mktemp -d)
server=
cleanup() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/site" "$work/product" "$work/tmp"

# The server, on a free port; its first line of output is its address.
"$bin/freshwell_serve" "$work/site" >"$work/server.out" 2>"$work/server.log" &
server=$!
for _ in $(seq 100); do
  [[ -s $work/server.out ]] && break
  sleep 0.05
done
base=$(head -n 1 "$work/server.out")
[[ $base == http://127.0.0.1:* ]] || { echo "freshwell-demo: the server did not start" >&2; exit 1; }

hex_of() { od -An -v -tx1 | tr -d ' \n'; }
reverse_hex() { fold -w2 | tac | tr -d '\n'; }
bin_of_hex() { local hex; hex=$(cat); printf "$(sed 's/../\\x&/g' <<<"$hex")"; }
# The signature block of a file: RSA (PKCS #1 v1.5, block type 1) over its MD5
# digest, the digest's lowest byte lowest; written lowest byte first.
signature_hex() {
  openssl dgst -md5 -binary "$1" | hex_of | reverse_hex | bin_of_hex >"$work/digest"
  openssl pkeyutl -sign -inkey "$fixtures/test_key.pem" -pkeyopt rsa_padding_mode:pkcs1 \
    -in "$work/digest" -out "$work/signature"
  hex_of <"$work/signature" | reverse_hex | tr 'a-f' 'A-F'
}

# The sample release: an installer that says what it was asked to do.
cat >"$work/site/zq-setup.sh" <<'EOF'
#!/bin/sh
echo "  installer: installing into $kxfw_xt, started with:"
for argument in "$@"; do echo "    [$argument]"; done
exit 0
EOF
size=$(wc -c <"$work/site/zq-setup.sh")
# Signed here, not inside the text below, so that a failure stops the demo.
setup_hash=$(signature_hex "$work/site/zq-setup.sh")
{
  cat <<EOF
; korvat update information
[Zamt Quorl 1.6 English]
current=1.6.3.0
section=zq16
s_Installed=Zamt Quorl 1.6.3.0 has been installed.|Have fun!

[zq16:korvat Freshwell 1.0 English]
file=${base}zq-setup.sh
cmdline=/SILENT "/LOG=setup log.txt"
size=$size
hash=$setup_hash

[korvat Freshwell 1.0 English]
current=1.0.2.0
section=fw10
EOF
} | sed 's/$/\r/' | head -c -2 >"$work/info.signed"
info_hash=$(signature_hex "$work/info.signed")
{
  cat "$work/info.signed"
  printf '\r\n============== MD5 RSA Signature ==============\r\n%s' "$info_hash"
} >"$work/site/Freshwell.dat"

cat >"$work/freshwell.ini" <<EOF
[Freshwell]
UpdateServer=$base
PublicKey=$(hex_of <"$fixtures/test_key.blob")
EOF
echo Yes >"$work/answers"

echo "== freshwell: an update run against $base"
pictures=$build/snapshots/freshwell-demo
rm -rf "$pictures"
# Every stage of the start and the installer write into the pipe: cat ends
# when the last of them has ended.
(cd "$work/product" && FRESHWELL_SETTINGS=$work/freshwell.ini TMPDIR=$work/tmp \
  "$bin/freshwell" --answers "$work/answers" --snapshots "$pictures" \
  /u "Zamt Quorl 1.6 English" 1.6.2 ZamtQuorlDemo 2>&1 | cat)
echo "== pictures of the window: $pictures"
