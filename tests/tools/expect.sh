# Shared by the tests of the checks (sourced): each case runs a check and
# says whether it passed or failed as expected; the test fails at the end
# if any did not.
#   expect pass|fail WHAT -- command...   run it; its output in LAST_OUT
#   says TEXT                             the last output holds TEXT
#   finish                                the exit status: 0 when all held
failures=0
LAST_OUT=

expect() {
    local want=$1 what=$2 status
    shift 3
    LAST_OUT=$("$@" 2>&1)
    status=$?
    if { [ "$want" = pass ] && [ $status -ne 0 ]; } || { [ "$want" = fail ] && [ $status -eq 0 ]; }; then
        echo "FAILED: $what: expected $want, got status $status"
        printf '%s\n' "$LAST_OUT" | sed 's/^/    /'
        failures=$((failures + 1))
    else
        echo "ok: $what ($want)"
    fi
}

says() {
    if ! printf '%s\n' "$LAST_OUT" | grep -Fq -- "$1"; then
        echo "FAILED: the output does not say '$1':"
        printf '%s\n' "$LAST_OUT" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
}

finish() {
    [ "$failures" -eq 0 ]
}
