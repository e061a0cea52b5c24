set(TEST_LIBS pd_app)
