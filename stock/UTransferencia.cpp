#include "stock/UTransferencia.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/UDataModule1.h"
#include "core/UMenuPrincipal.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/Mensagens.h"
#include "stock/URel_ComprovanteEmprestimo.h"

#include <QComboBox>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFFiliais::TFFiliais(db::Database& banco, QWidget* pai) : QDialog(pai)
{
    setWindowTitle(QStringLiteral("Parâmetros"));
    CBFilial = new QComboBox(this);
    db::sql::Statement q =
        db::sql::exec(banco, QStringLiteral("SELECT Filial, Descricao FROM Filiais ORDER BY Filial"));
    while (q->next()) {
        m_codigos << q->value(0).toString().trimmed();
        CBFilial->addItem(q->value(1).toString().trimmed());
    }
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Filial"), CBFilial);
    auto* b = new QPushButton(QStringLiteral("Executar"), this);
    form->addRow(b);
    connect(b, &QPushButton::clicked, this, &TFFiliais::Executar);
    resize(360, sizeHint().height());
}

void TFFiliais::Executar()
{
    const int i = CBFilial->currentIndex();
    if (i >= 0 && i < m_codigos.size()) FilialSelecionada = m_codigos[i];
    accept();
}

TFTransferencia::TFTransferencia(db::Database& filial, db::Database& cadastros, transferencia::Direcao d,
                                 QString filialCodigo, QWidget* pai)
    : QDialog(pai), m_filial(filial), m_cadastros(cadastros), m_direcao(d), m_filialCodigo(std::move(filialCodigo))
{
    const bool entrada = d == transferencia::Direcao::Entrada;
    setWindowTitle(entrada ? QStringLiteral("Transferência - entrada") : QStringLiteral("Transferência - saída"));
    LCabecalhos = new QListWidget(this);
    LCabecalhos->setMaximumWidth(120);
    LChave = new QLabel(this);
    LData = new QLabel(this);
    LUsuario = new QLabel(this);
    auto* cab = new QFormLayout;
    cab->addRow(QStringLiteral("Chave"), LChave);
    cab->addRow(QStringLiteral("Data"), LData);
    cab->addRow(QStringLiteral("Usuário"), LUsuario);

    Linhas = new QTableWidget(0, 3, this);
    Linhas->setHorizontalHeaderLabels({QStringLiteral("Produto"), QStringLiteral("Descrição"), QStringLiteral("Qtd.")});
    Linhas->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Linhas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EProduto = new QLineEdit(this);
    EProduto->setPlaceholderText(QStringLiteral("Produto"));
    connect(EProduto, &QLineEdit::textEdited, EProduto, [this](const QString& t) { EProduto->setText(t.toUpper()); });
    EQuantidade = new QDoubleSpinBox(this);
    EQuantidade->setRange(-999999999, 999999999);
    EQuantidade->setDecimals(3);
    auto* bIncluir = new QPushButton(QStringLiteral("Incluir produto"), this);
    auto* linhaNova = new QHBoxLayout;
    linhaNova->addWidget(EProduto, 2);
    linhaNova->addWidget(EQuantidade, 1);
    linhaNova->addWidget(bIncluir);

    auto* bNovo = new QPushButton(QStringLiteral("Nova"), this);
    auto* bExcluir = new QPushButton(QStringLiteral("Excluir"), this);
    auto* bImprimir = new QPushButton(QStringLiteral("Imprimir comprovante"), this);
    auto* bConfirmar =
        new QPushButton(entrada ? QStringLiteral("Confirmar entradas") : QStringLiteral("Confirmar saídas"), this);
    auto* bFechar = new QPushButton(QStringLiteral("Fechar"), this);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {bNovo, bExcluir, bImprimir, bConfirmar, bFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* direita = new QVBoxLayout;
    direita->addLayout(cab);
    direita->addWidget(Linhas, 1);
    direita->addLayout(linhaNova);
    auto* meio = new QHBoxLayout;
    meio->addWidget(LCabecalhos);
    meio->addLayout(direita, 1);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(meio, 1);
    raiz->addLayout(botoes);

    connect(bNovo, &QPushButton::clicked, this, &TFTransferencia::NovoCabecalho);
    connect(bExcluir, &QPushButton::clicked, this, &TFTransferencia::ExcluirClick);
    connect(bImprimir, &QPushButton::clicked, this, &TFTransferencia::ImprimirClick);
    connect(bConfirmar, &QPushButton::clicked, this, &TFTransferencia::ConfirmarClick);
    connect(bFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bIncluir, &QPushButton::clicked, this, [this] { IncluirLinha(); });
    connect(EProduto, &QLineEdit::returnPressed, this, [this] { EQuantidade->setFocus(); });
    connect(LCabecalhos, &QListWidget::currentRowChanged, this, [this] { mostrarLinhas(); });
    CarregarCabecalhos();
    resize(720, 480);
}

QString TFTransferencia::ChaveAtual() const
{
    return LCabecalhos->currentItem() ? LCabecalhos->currentItem()->text() : QString();
}

void TFTransferencia::CarregarCabecalhos(const QString& selecionar)
{
    LCabecalhos->clear();
    db::sql::Statement q = db::sql::exec(
        m_filial, QStringLiteral("SELECT Chave FROM Transferencias WHERE Tipo = ? ORDER BY Chave"),
        {m_direcao == transferencia::Direcao::Entrada ? QStringLiteral("E") : QStringLiteral("S")});
    int escolhido = -1;
    while (q->next()) {
        const QString c = q->value(0).toString().trimmed();
        if (c == selecionar) escolhido = LCabecalhos->count();
        LCabecalhos->addItem(c);
    }
    if (LCabecalhos->count() > 0) LCabecalhos->setCurrentRow(escolhido >= 0 ? escolhido : LCabecalhos->count() - 1);
    mostrarLinhas();
}

void TFTransferencia::mostrarLinhas()
{
    const QString chave = ChaveAtual();
    LChave->setText(chave);
    LData->clear();
    LUsuario->clear();
    Linhas->setRowCount(0);
    if (chave.isEmpty()) return;
    {
        db::sql::Statement q = db::sql::exec(
            m_filial, QStringLiteral("SELECT Data, Usuario FROM Transferencias WHERE Chave = ?"), {chave});
        if (q->next()) {
            LData->setText(db::sql::fromDb(m_filial.backend(), db::FieldType::DateTime, q->value(0))
                               .toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
            LUsuario->setText(q->value(1).toString().trimmed());
        }
    }
    db::sql::Statement q = db::sql::exec(
        m_filial, QStringLiteral("SELECT Produto, Quantidade FROM Estoque WHERE Chave1 = ? AND Faturado = ? ORDER BY Chave2"),
        {chave, m_direcao == transferencia::Direcao::Entrada ? QStringLiteral("E") : QStringLiteral("S")});
    while (q->next()) {
        const int r = Linhas->rowCount();
        Linhas->insertRow(r);
        const QString produto = q->value(0).toString().trimmed();
        Linhas->setItem(r, 0, new QTableWidgetItem(produto));
        db::sql::Statement p = db::sql::exec(
            m_cadastros, QStringLiteral("SELECT Descricao FROM Cad_Produtos WHERE Produto = ?"), {produto});
        Linhas->setItem(r, 1, new QTableWidgetItem(p->next() ? p->value(0).toString().trimmed() : QString()));
        Linhas->setItem(r, 2, new QTableWidgetItem(formato::FormatFloat(QStringLiteral("#,##0.###"), q->value(1).toDouble())));
    }
}

void TFTransferencia::NovoCabecalho()
{
    try {
        const QString chave = transferencia::CriarCabecalho(m_filial, m_direcao);
        CarregarCabecalhos(chave);
        EProduto->setFocus();
    } catch (const db::Error& e) {
        ui::ShowMessage(e.message());
    }
}

bool TFTransferencia::IncluirLinha()
{
    const QString chave = ChaveAtual();
    if (chave.isEmpty()) {
        ui::ShowMessage(QStringLiteral("Crie uma transferência antes de incluir produtos."));
        return false;
    }
    try {
        const QString recusa = transferencia::GravarLinha(m_filial, m_cadastros, m_direcao, chave, m_filialCodigo,
                                                          EProduto->text().trimmed(), EQuantidade->value());
        if (!recusa.isEmpty()) {
            ui::ShowMessage(recusa);
            return false;
        }
    } catch (const db::Error& e) {
        ui::ShowMessage(e.message());
        return false;
    }
    EProduto->clear();
    EQuantidade->setValue(0);
    mostrarLinhas();
    EProduto->setFocus();
    return true;
}

void TFTransferencia::ConfirmarClick()
{
    const QString chave = ChaveAtual();
    if (chave.isEmpty()) return;
    const bool entrada = m_direcao == transferencia::Direcao::Entrada;
    if (!ui::Confirmar(entrada ? QStringLiteral("Confirmar entrada") : QStringLiteral("Confirmar saída"))) return;
    try {
        transferencia::Confirmar(m_filial, m_direcao, chave);
    } catch (const db::Error& e) {
        ui::ShowMessage(e.message());
        return;
    }
    CarregarCabecalhos();
    ui::ShowMessage(QStringLiteral("Processo realizado com sucesso"));
}

void TFTransferencia::ExcluirClick()
{
    const QString chave = ChaveAtual();
    if (chave.isEmpty() || !ui::Confirmar(QStringLiteral("Deseja excluir?"))) return;
    try {
        transferencia::ExcluirCabecalho(m_filial, m_direcao, chave);
    } catch (const db::Error& e) {
        ui::ShowMessage(e.message());
        return;
    }
    CarregarCabecalhos();
}

void TFTransferencia::ImprimirClick()
{
    const QString chave = ChaveAtual();
    if (chave.isEmpty()) return;
    try {
        const auto linhas = transferencia::LinhasComprovante(m_filial, m_cadastros, m_direcao, chave, m_filialCodigo);
        if (linhas.isEmpty()) {
            ui::ShowMessage(emprestimo::SemRegistros);
            return;
        }
        // The branch's name comes from the database the rows live in.
        TFRel_ComprovanteTransferencia r(m_direcao, LerEmpresaComprovante(m_cadastros), LUsuario->text(),
                                         transferencia::NomeFilial(m_filial, m_filialCodigo), linhas);
        if (AoImprimir) {
            AoImprimir(r);
            return;
        }
        QString erro;
        if (!r.printDirect({}, 1, &erro) && !erro.isEmpty()) ui::ShowMessage(erro);
    } catch (const db::Error& e) {
        ui::ShowMessage(e.message());
    }
}

namespace transferencia {

namespace {
void transfAbrir(Direcao d)
{
    if (!DataModule1) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    FilialSelecionada.clear();
    db::Database& principal = DataModule1->Ravavozov;
    {
        TFFiliais escolha(principal);
        escolha.exec();
    }
    if (FilialSelecionada.isEmpty()) return;
    try {
        db::Database& filial = bd::BancoNomeado(bd::ConexaoFilial);
        if (&filial != &principal && filial.connectionName() != principal.connectionName()) PrepararBanco(filial);
        TFTransferencia w(filial, principal, d, FilialSelecionada);
        w.exec();
    } catch (const db::Error& e) {
        ui::ShowMessage(e.message());
    }
}
}

void RegistrarRotinas()
{
    comandos::RegistrarRotina(QStringLiteral("TransferenciaEntrada"), [] { transfAbrir(Direcao::Entrada); });
    comandos::RegistrarRotina(QStringLiteral("TransferenciaSaida"), [] { transfAbrir(Direcao::Saida); });
}

}
