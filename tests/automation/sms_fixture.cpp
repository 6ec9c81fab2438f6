// The SMS server program and outbox helpers of the data layer's tests, built into
// this test program as well.
#include "../data/sms_fixture.cpp"
