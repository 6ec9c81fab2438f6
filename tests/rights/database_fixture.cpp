// The data layer's two-engine fixture, built into this test program as well.
#include "../data/database_fixture.cpp"
