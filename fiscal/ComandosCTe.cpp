/*
 * Serves the commands on a CT-e: the dialog for its access key, the key itself, and the checking
 * copy and freight receipt as reports. The functions read the document afresh from the database
 * named in the request, whose `banco` must be set. The reports come back prepared but not shown
 * here, and belong to the caller.
 */
#include "fiscal/ComandosCTe.h"

#include "fiscal/ChaveAcesso.h"
#include "fiscal/DocumentoFiscal.h"
#include "fiscal/UCTEletronico.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fiscal {

// Opens with an empty field: the caller has to put the key into EChave. The widgets are freed with
// the dialog, their parent.
TFChaveNFe::TFChaveNFe(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("FChaveNFe"));
    setWindowTitle(QStringLiteral("Chave de acesso CTe"));
    auto* raiz = new QVBoxLayout(this);
    EChave = new QLineEdit(this);
    EChave->setObjectName(QStringLiteral("EChave"));
    EChave->setReadOnly(true);
    // The 44 digits visible at once, so the clerk can select and copy them.
    EChave->setMinimumWidth(EChave->fontMetrics().horizontalAdvance(QString(46, QLatin1Char('0'))) + 12);
    raiz->addWidget(EChave);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    BFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BFechar->setObjectName(QStringLiteral("BitBtn1"));
    botoes->addWidget(BFechar);
    raiz->addLayout(botoes);
    connect(BFechar, &QPushButton::clicked, this, &QDialog::close);
}

// For a document without a stored key the key is computed and returned, but not saved here.
QString ChaveDoPedido(const sales::PedidoCTe& p) { return ChaveCTe(LerDocumentoFiscal(*p.banco, p.chave)).chave; }

std::unique_ptr<TFRel_CTEletronico> DACTEConferencia(const sales::PedidoCTe& p)
{
    const DocumentoFiscal doc = LerDocumentoFiscal(*p.banco, p.chave);
    OpcoesDACTE o = OpcoesDoPedido(*p.banco, doc, p);
    // Must follow OpcoesDoPedido, whose result it overrides, and precede the report, which is
    // built from these options.
    o.qrCode.clear();
    o.conferencia = true;
    auto rel = std::make_unique<TFRel_CTEletronico>(doc, o);
    rel->Preparar();
    return rel;
}

std::unique_ptr<TFRel_ReciboFrete> ReciboDoPedido(const sales::PedidoCTe& p, const QString& logo)
{
    auto rel = std::make_unique<TFRel_ReciboFrete>(LerDocumentoFiscal(*p.banco, p.chave));
    rel->PrepararComando(logo);
    return rel;
}

}
