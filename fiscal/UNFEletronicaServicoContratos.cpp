/*
 * Builds a read-only result panel and, when `executar` is true, issues the document inside the
 * constructor, so the outcome is already in Resultado() when the caller gets the object.
 * EmissaoNFSe reports a failed validation through a callback that fills the panel and may open the
 * dialog.
 */
#include "fiscal/UNFEletronicaServicoContratos.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fiscal {

TFNFEletronicaServicoContratos::TFNFEletronicaServicoContratos(db::Database& banco, qint64 chave2, QWidget* parent,
                                                               AmbienteNFSe ambiente, bool executar)
    : QDialog(parent), m_banco(banco), m_chave2(chave2), m_amb(std::move(ambiente))
{
    setObjectName(QStringLiteral("FNFEletronicaServicoContratos"));
    setWindowTitle(QStringLiteral("NF Eletrônica de serviço"));
    resize(640, 420);
    auto* raiz = new QVBoxLayout(this);
    GBResultado = new QGroupBox(QStringLiteral("Resultado da Validação de Schema XML"), this);
    GBResultado->setObjectName(QStringLiteral("GBResultado"));
    auto* lg = new QVBoxLayout(GBResultado);
    EResultado = new QLineEdit(GBResultado);
    EResultado->setObjectName(QStringLiteral("EResultado"));
    EResultado->setReadOnly(true);
    MResultado = new QPlainTextEdit(GBResultado);
    MResultado->setObjectName(QStringLiteral("MResultado"));
    MResultado->setReadOnly(true);
    lg->addWidget(EResultado);
    lg->addWidget(MResultado, 1);
    raiz->addWidget(GBResultado, 1);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    raiz->addWidget(fechar, 0, Qt::AlignRight);
    // Must stay last, because the callback writes to the two result fields. MostrarModal still has
    // its default here; to turn it off, construct with `executar` false, set it, then call
    // FormCreate.
    if (executar) FormCreate();
}

void TFNFEletronicaServicoContratos::FormCreate()
{
    // The callback goes on a copy, so m_amb keeps the caller's own.
    AmbienteNFSe amb = m_amb;
    amb.mostrarValidacao = [this](const ValidacaoFalhaNFSe& v) { MostrarValidacao(v, MostrarModal); };
    m_resultado = EmissaoNFSe(m_banco, m_chave2, amb).Executar();
}

void TFNFEletronicaServicoContratos::MostrarValidacao(const ValidacaoFalhaNFSe& v, bool modal)
{
    EResultado->setText(v.mensagem);
    MResultado->setPlainText(v.Texto());
    // exec() returns only when the window is closed, so the callback holds up its caller until
    // then.
    if (modal) exec();
}

}
