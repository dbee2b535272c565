# Finds the BSON part of the legacy MongoDB C++ driver (Debian: libmongoclient-dev)
# and defines the imported target mongo::bson.
find_path(MongoBson_INCLUDE_DIR NAMES mongo/bson/bson.h)
find_library(MongoBson_LIBRARY NAMES mongoclient)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(MongoBson DEFAULT_MSG MongoBson_LIBRARY MongoBson_INCLUDE_DIR)
if(MongoBson_FOUND AND NOT TARGET mongo::bson)
  find_package(Boost 1.74 REQUIRED COMPONENTS thread system regex)
  add_library(mongo::bson UNKNOWN IMPORTED)
  set_target_properties(mongo::bson PROPERTIES
    IMPORTED_LOCATION ${MongoBson_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${MongoBson_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES "Boost::thread;Boost::system;Boost::regex")
endif()
