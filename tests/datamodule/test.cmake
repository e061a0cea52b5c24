# The money records' rules and the payment means' figures (pd_accounts), and the intake commit whose statements they run.
set(TEST_LIBS pd_accounts pd_intake)
