#pragma once
// What the freight document window asks of the electronic freight document
// (CT-e) code, which lives in a later subsystem: issue a posted document,
// reprint its DACTE, and query a pending result again (F8). The fiscal
// subsystem implements it and the program wires it at start-up; without it
// the commands say they are not available in this version.
#include <QString>

class QWidget;

namespace db { class Database; }

namespace sales {

// What the window has set up for the CT-e code: the document by its key and
// the values its own fields show.
struct PedidoCTe {
    db::Database* banco = nullptr;
    QString chave;                 // Vendas.Chave of the posted document
    QString tipoCTe;               // [BDados] TipoCTe read when the window opened
    QString logoDANFE;             // [Vendas] LogoComprovanteDANFE ("Vazio": none)
    QString totalTexto;            // the text of the window's total field
};

class IEmissaoCTe {
public:
    virtual ~IEmissaoCTe() = default;
    virtual void Emitir(const PedidoCTe& p) = 0;               // print button with CT-e issue on
    virtual void Reimprimir(const PedidoCTe& p) = 0;           // an authorised document
    virtual void ConsultarResultado(const PedidoCTe& p) = 0;   // "Consultar resultado do CTE" (F8)
    // Before the print button numbers a document that is to be issued: the
    // message naming every field the CT-e requires and the document, its
    // parties or the company leave empty; empty when it can be issued (or
    // is already authorised). The default finds nothing missing.
    virtual QString CamposFaltando(const PedidoCTe& p);
    // The paper conhecimento in the layout of the profile switch `perfil`
    // (PerfilDoConhecimentoPapel) on the port `porta`. False when nothing
    // was printed (the reason has been shown).
    virtual bool ImprimirPapel(const PedidoCTe& p, int perfil, const QString& porta);
    // The cancellation event of an authorised CT-e; when the authority
    // accepts it, the document is cancelled here with `motivo`. True when the
    // document was cancelled.
    virtual bool CancelarAutorizado(const PedidoCTe& p, const QString& motivo);
    // Why the document `chave` may not be cancelled for what the fiscal
    // documents hold of it (a manifest still carries its CT-e), or empty.
    // Asked by the cancellation itself, inside its transaction. The default
    // finds nothing.
    virtual QString RecusaCancelamento(db::Database& banco, const QString& chave);
    // "Carta de correção eletrônica (CCE)": the correction letter dialog,
    // modal over `pai`. True when a letter was registered.
    virtual bool CartaCorrecao(const PedidoCTe& p, QWidget* pai);
    // "Mostrar chave CTE": the document's access key in a dialog.
    virtual void MostrarChave(const PedidoCTe& p, QWidget* pai);
    // "CTE referenciado": whether a typed key is 44 digits with its check digit.
    virtual bool ChaveCTeValida(const QString& chave);
    // "CTE de conferência": the DACTE as a copy without fiscal value, in preview.
    virtual void Conferencia(const PedidoCTe& p, QWidget* pai);
    // "Recibo Frete": the driver's freight receipt, printed without preview;
    // `logo` is [Vendas] LogoComprovante ("Vazio": none).
    virtual void ReciboFrete(const PedidoCTe& p, const QString& logo);
};

// The paper layout the installation's profile chooses: the first checked
// switch of 355 or 362, 356, 359, 385, 402, 406, 427 (355 for both of the
// first); 0 when none is checked.
int PerfilDoConhecimentoPapel();

// The implementation in use (null until the program wires one).
void DefinirEmissaoCTe(IEmissaoCTe* e);
IEmissaoCTe* EmissaoCTe();

}
