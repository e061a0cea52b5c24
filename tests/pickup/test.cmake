set(TEST_LIBS pd_accounts pd_pickup)
