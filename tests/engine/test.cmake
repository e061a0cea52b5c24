set(TEST_LIBS pd_data)
