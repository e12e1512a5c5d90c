# Test binaries of tests/app/model.
