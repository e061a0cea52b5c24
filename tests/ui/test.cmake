set(TEST_LIBS pd_ui)
