#pragma once
// "Emitir duplicata" of the receivables window: bank collection prints the
// slip or duplicata; the window only knows this interface, and the
// application installs the implementation.
class TFCARBaixa;

namespace receivables {

class EmissaoDuplicata {
public:
    virtual ~EmissaoDuplicata() = default;
    // The whole run for the window's current and marked titles; the window's
    // list is reopened on the same title at the end.
    virtual void Emitir(TFCARBaixa& janela) = 0;
};

// nullptr until installed (the button then shows the not-available message).
void DefinirEmissaoDuplicata(EmissaoDuplicata* e);
EmissaoDuplicata* EmissaoDuplicataInstalada();

}
