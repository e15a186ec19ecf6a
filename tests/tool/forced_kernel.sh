#!/bin/sh
# Runs a test program with TEXTKIT_FORCE_KERNEL=ROW, after asking the tool whether this CPU
# runs that row; exits 77 (skipped) when it does not.
#
#   forced_kernel.sh ROW TOOL PROGRAM [ARGUMENTS...]
set -eu
row=$1
tool=$2
shift 2
got=$(TEXTKIT_FORCE_KERNEL=$row "$tool" --kernel 2>/dev/null)
if [ "$got" != "$row" ]; then
    echo "this CPU does not run the $row row (the tool runs $got): skipped"
    exit 77
fi
TEXTKIT_FORCE_KERNEL=$row
export TEXTKIT_FORCE_KERNEL
exec "$@"
