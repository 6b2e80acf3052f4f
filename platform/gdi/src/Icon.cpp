// Icons and cursors.
#include "GdiInternal.h"

namespace platgdi {

Icon::~Icon() {
  delete mask;
  delete color;
}

}  // namespace platgdi
