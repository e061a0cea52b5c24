set(TEST_LIBS pd_pickup)
