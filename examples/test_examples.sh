#!/bin/sh
# Runs an example program the way its header describes and checks what it does.
#
#   test_examples.sh stream STREAM_CODEC WORK_DIR
#   test_examples.sh strict STRICT_DECODE WORK_DIR
#   test_examples.sh lower  LOWER_PIPE
set -eu
fail() { echo "FAIL: $*" >&2; exit 1; }

case $1 in
stream)
    program=$2 work=$3
    mkdir -p "$work"
    # 40 MiB and 17 bytes: neither a whole number of blocks nor of Base64 groups.
    head -c 41943057 /dev/urandom >"$work/large.bin"
    "$program" encode "$work/large.bin" "$work/large.b64" 2>"$work/encode.log"
    "$program" decode "$work/large.b64" "$work/large.out" 2>"$work/decode.log"
    cat "$work/encode.log" "$work/decode.log"
    cmp "$work/large.bin" "$work/large.out" || fail "the round trip changed the file"
    [ "$(awk 'length($0) != 76' "$work/large.b64" | wc -l)" -le 1 ] ||
        fail "the text is not in 76-character lines"
    # The memory held stays at about one block's worth of output, whatever the file's size.
    for log in "$work/encode.log" "$work/decode.log"; do
        held=$(sed -n 's/.*largest output held: \([0-9]*\) bytes/\1/p' "$log")
        [ -n "$held" ] && [ "$held" -le 100000 ] || fail "held $held bytes at once"
    done
    # Through pipes too.
    head -c 1000 "$work/large.bin" | "$program" encode - - 2>/dev/null |
        "$program" decode - - 2>/dev/null | cmp - "$work/large.bin" -n 1000 ||
        fail "the round trip through pipes changed the bytes"
    rm -f "$work/large.bin" "$work/large.b64" "$work/large.out"
    ;;
strict)
    program=$2 work=$3
    mkdir -p "$work"
    [ "$(printf 'Zm9vYmFy\n' | "$program")" = "foobar" ] || fail "a valid text"
    status=0
    printf 'Zm9vYm!y' | "$program" >"$work/strict.out" 2>"$work/strict.err" || status=$?
    cat "$work/strict.err"
    [ "$status" = 1 ] || fail "a bad character: exit status $status"
    [ "$(cat "$work/strict.out")" = "foo" ] || fail "a bad character: wrote '$(cat "$work/strict.out")'"
    grep -qF "at offset 6: character outside the alphabet ('!'); the 3 bytes" "$work/strict.err" ||
        fail "a bad character: the message"
    printf 'MZXW6==' | "$program" --base32 >/dev/null 2>"$work/strict.err" && fail "a short text"
    cat "$work/strict.err"
    grep -q "invalid base32 text at offset 7: .*(the text ends there)" "$work/strict.err" ||
        fail "a short text: the message"
    ;;
lower)
    program=$2
    [ "$(printf 'ÀBÇ HELLO ΣΑΣ' | "$program")" = "àbç hello σας" ] || fail "root locale"
    [ "$(printf 'DIYARBAKIR' | "$program" tr)" = "dıyarbakır" ] || fail "Turkish"
    # A code point cut between two writes into the pipe.
    [ "$( { printf 'A\303'; sleep 0.2; printf '\200B'; } | "$program")" = "aàb" ] ||
        fail "a code point split between two reads"
    err=$(printf 'AB\377CD' | "$program" 2>&1 >/dev/null && echo "exit 0" || echo "exit $?")
    echo "$err"
    case $err in *"from byte 2 on"*"exit 1") ;; *) fail "ill-formed UTF-8: '$err'" ;; esac
    ;;
*)
    fail "unknown check $1"
    ;;
esac
echo "ok"
