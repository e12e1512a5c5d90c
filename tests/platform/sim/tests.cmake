# Test binaries of tests/platform/sim.
