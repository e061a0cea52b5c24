set(TEST_LIBS pd_data Threads::Threads)
