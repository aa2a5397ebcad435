#pragma once
// "Imprimir duplicata" of the freight document window: bank collection
// prints the slips of the open document's instalments. The window only
// knows this interface; the application installs the implementation.
#include <QString>

class QWidget;

namespace sales {

// What the run asks of the window that started it.
class JanelaDuplicataFrete {
public:
    virtual ~JanelaDuplicataFrete() = default;
    virtual QWidget* Pai() = 0;
    // `Vendas.Chave` of the open document (empty: none).
    virtual QString ChaveDocumento() = 0;
    // The instalment grid shows only the titles the run prints (`PP` = pp;
    // every title of the document when pp is empty) and stops following
    // the cursor; Restaurar puts back the normal view and re-reads the
    // titles the run changed.
    virtual void Restringir(const QString& pp) = 0;
    virtual void Restaurar() = 0;
    // Chave2 of the instalment under the grid's cursor (0: none).
    virtual qint64 TituloAtual() { return 0; }
    // [Vendas] LogoComprovante as the window read it when it opened
    // ("Vazio": no picture; empty: the window read none).
    virtual QString LogoComprovante() { return {}; }
};

class EmissaoDuplicataFrete {
public:
    virtual ~EmissaoDuplicataFrete() = default;
    // EmitirDuplicata of the window with the PP value ("T").
    virtual void EmitirDuplicata(JanelaDuplicataFrete& janela, const QString& pp) = 0;
    // "Imprimir Fatura" (profile 355): the invoice of the document's
    // instalments; no account is chosen and no title changes. False when
    // this implementation has none.
    virtual bool ImprimirFatura(JanelaDuplicataFrete& janela)
    {
        (void)janela;
        return false;
    }
};

// nullptr until installed (the button then shows the not-available message).
void DefinirEmissaoDuplicataFrete(EmissaoDuplicataFrete* e);
EmissaoDuplicataFrete* EmissaoDuplicataFreteInstalada();

}
