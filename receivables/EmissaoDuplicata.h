#pragma once
#include <QtGlobal>
// "Emitir duplicata" of the receivables window: bank collection prints the
// slip or duplicata; the window only knows this interface, and the
// application installs the implementation.
class TFCARBaixa;
class TFContratos;
class QString;

namespace receivables {

class EmissaoDuplicata {
public:
    virtual ~EmissaoDuplicata() = default;
    // The whole run for the window's current and marked titles; the window's
    // list is reopened on the same title at the end.
    virtual void Emitir(TFCARBaixa& janela) = 0;
    // "Enviar email de cobrança": the slips of the window's marked titles (or
    // the current one) mailed to their payers. By default the function is
    // not available.
    virtual void EnviarEmailCobranca(TFCARBaixa& janela);
};

// nullptr until installed (the button then shows the not-available message).
void DefinirEmissaoDuplicata(EmissaoDuplicata* e);
EmissaoDuplicata* EmissaoDuplicataInstalada();

// "Imprimir duplicata / boleto" of the contracts window and the slip its
// collection e-mail attaches: bank collection implements both, the
// application installs it.
class EmissaoBoletoContrato {
public:
    virtual ~EmissaoBoletoContrato() = default;
    // The contract window's current title, on paper or in the preview.
    virtual void Emitir(TFContratos& janela) = 0;
    // The slip of contract title `chave2` (its `Portador`) written as a PDF
    // at exactly `caminho`. False when no file was written; `motivo` then says
    // why (a bearer whose slips print as text, no carteira, ...).
    virtual bool GravarPdf(qint64 chave2, const QString& caminho, QString* motivo) = 0;
};

// nullptr until installed (the button and the e-mail then show the
// not-available message).
void DefinirEmissaoBoletoContrato(EmissaoBoletoContrato* e);
EmissaoBoletoContrato* EmissaoBoletoContratoInstalada();

}
