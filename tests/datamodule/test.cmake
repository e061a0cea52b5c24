set(TEST_LIBS pd_intake)
