# Read by CTest after the fault tests are discovered: the tests that cap the address space
# get the label memory-limit beside unit.
if(fault_tests_memory_limit)
  set_tests_properties(${fault_tests_memory_limit} PROPERTIES LABELS "unit;memory-limit")
endif()
