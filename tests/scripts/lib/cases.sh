# The cases of a script's test: `fail` reports the case named by `case_name` with the reason given
# and what the script printed (`output`), and counts it; `end_cases` ends the test, failed when
# any case failed.
failures=0
fail() {
    echo "FAIL: $case_name: $1"
    echo "$output" | sed 's/^/    /'
    failures=$((failures + 1))
}
end_cases() {
    exit $((failures > 0))
}
