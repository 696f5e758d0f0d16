#include "platform/graph/graph.h"
namespace platform::graph { void reset_graph() {} }
