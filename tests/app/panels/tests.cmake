# Test binaries of tests/app/panels.
