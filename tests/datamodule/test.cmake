set(TEST_LIBS pd_accounts)
