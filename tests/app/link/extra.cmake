# The link tests make a veth pair to a namespace of their own holding a
# simulated network camera; the program enters a private namespace first.
target_sources(test_app_link PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/net/private_network.cpp
    ${PROJECT_SOURCE_DIR}/tests/net/net_namespaces.cpp)
target_include_directories(test_app_link PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(test_app_link PRIVATE vandrel_netsim)
