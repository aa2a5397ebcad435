#include "sales/EmissaoCTe.h"

namespace sales {

namespace {
IEmissaoCTe* g_emissaoCTe = nullptr;
}

void DefinirEmissaoCTe(IEmissaoCTe* e) { g_emissaoCTe = e; }
IEmissaoCTe* EmissaoCTe() { return g_emissaoCTe; }

}
