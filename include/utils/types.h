#pragma once
// Integer widths used throughout the library. int64 is long long (not long):
// the BSON builder's append overloads are ambiguous for long.

typedef long long int64;
typedef unsigned long long uint64;
typedef int int32;
