# The money records' rules and the payment means' figures (pd_accounts, which brings pd_intake).
set(TEST_LIBS pd_accounts)
