# Test binaries of tests/style.
