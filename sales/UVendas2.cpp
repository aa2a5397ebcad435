#include "sales/UVendas2.h"
#include "sales/UPendencias.h"
#include "sales/DuplicataFrete.h"
#include "sales/UVendAuto.h"

#include "registrations/UOrvalis.h"
#include "sales/RelatoriosVendas.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Configuracao.h"
#include "core/AjustesInstalacao.h"
#include "core/Direitos.h"
#include "core/Perfil.h"
#include "core/Rotinas.h"
#include "core/UDataModule1.h"
#include "platform/db/Expect.h"
#include "platform/db/Sql.h"
#include "platform/format/Formato.h"
#include "platform/ui/Mensagens.h"
#include "sales/CalculoFrete.h"
#include "sales/DocumentoFrete.h"
#include "sales/FreightPosting.h"
#include "sales/ImpressaoConhecimento.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/Partes.h"
#include "sales/TabelasVendas.h"
#include "sales/UCFOP.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QLineEdit>
#include <QVBoxLayout>


namespace {
using ui::DBCheckBox;
using ui::DBComboBox;
using ui::DBEdit;
using ui::DBGrid;
using ui::DBLookupComboBox;

const QStringList Estados = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                             "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

QString cap(const char* s) { return QString::fromUtf8(s); }

// Widths from the font, so that every value shows whole: the widest sample
// of each column (or its caption, if wider) plus the cell's margins.
void larguraDasColunas(QTableView* g, const QStringList& amostras)
{
    const QFontMetrics fm = g->fontMetrics();
    for (int i = 0; i < amostras.size(); ++i)
        g->setColumnWidth(i, std::max(fm.horizontalAdvance(amostras[i]) + 14,
                                      g->horizontalHeader()->sectionSizeHint(i)));
}

int larguraTotal(const QTableView* g)
{
    int w = 2 * g->frameWidth() + g->verticalScrollBar()->sizeHint().width();
    for (int i = 0; i < g->model()->columnCount(); ++i) w += g->columnWidth(i);
    return w;
}

// The carried NF-e typed a row at a time: a row is posted, with its
// document, when the clerk leaves it for another row or leaves the grid.
// A cell is refused as it is typed when its row could not take it (a key
// that is no NF-e of the document or one it already carries, a state or a
// tax number that is none): the clerk stays on it. The writer checks again.
class ModeloNotas : public ui::ModeloEdicao {
public:
    ModeloNotas(db::Database& banco, db::Dataset& ds, QList<ui::ColunaEdicao> colunas, QObject* pai)
        : ui::ModeloEdicao(ds, std::move(colunas), ui::ComportamentoEdicao{false, true, true, 2}, pai), m_banco(banco)
    {
    }
    // The key of the document whose rows are typed.
    std::function<QString()> ChaveDocumento;

    bool setData(const QModelIndex& i, const QVariant& valor, int papel) override
    {
        if (i.isValid() && papel == Qt::EditRole && (flags(i) & Qt::ItemIsEditable) && (!PodeEditar || PodeEditar())) {
            const QString campo = colunas()[i.column()].campo;
            const QString texto = (AoDigitar ? AoDigitar(campo, valor.toString()) : valor.toString()).trimmed();
            const QString recusa = recusaDaCelula(i, campo, texto);
            if (!recusa.isEmpty()) {
                ui::ShowMessage(recusa);
                marcarRecusa();
                return false;
            }
        }
        return ui::ModeloEdicao::setData(i, valor, papel);
    }

private:
    QString recusaDaCelula(const QModelIndex& i, const QString& campo, const QString& texto)
    {
        if (texto.isEmpty()) return {};
        if (campo == u"NF") {
            // The row's own key typed again is no other row's.
            if (texto == data(i, Qt::EditRole).toString().trimmed()) return {};
            return sales::RecusaNotaDoConhecimento(m_banco, ChaveDocumento ? ChaveDocumento() : QString(), 0, texto);
        }
        return sales::RecusaValorDaNota(campo, texto);
    }
    db::Database& m_banco;
};

// A list wide enough for its longest item.
int larguraLista(const QComboBox* c, const QStringList& itens)
{
    int texto = 0;
    for (const QString& i : itens) texto = std::max(texto, c->fontMetrics().horizontalAdvance(i));
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    return c->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(texto, c->fontMetrics().height()), c).width();
}
}

TFVendas2::TFVendas2(db::Database& banco, QWidget* parent)
    : QWidget(parent),
      TVendas(banco, QStringLiteral("Vendas")),
      TNFVenda(banco),
      TEstoque(banco, QStringLiteral("Estoque")),
      TCAReceber(banco),
      TCFOP(banco, QStringLiteral("CFOP")),
      TClientes(banco, QStringLiteral("Cad_Clientes")),
      TProdutos(banco, QStringLiteral("Cad_Produtos")),
      TServicos(banco, QStringLiteral("Cad_Produtos")),
      TVendedores(banco, QStringLiteral("Cad_Vendedor")),
      TFaturadores(banco, QStringLiteral("Cad_Faturadores")),
      TMunicipiosIBGE(banco, QStringLiteral("MunicipiosIBGE")),
      TPlacas(banco, QStringLiteral("Placas")),
      m_banco(banco)
{
    setObjectName(QStringLiteral("FVendas2"));
    setWindowTitle(QStringLiteral("Conhecimento"));
    setAttribute(Qt::WA_DeleteOnClose);
    montarDatasets();
    // Posting, instalments and cancellation rules of the document.
    RegrasDeLancamento = [this](db::Dataset& v) {
        const sales::ResultadoLancamento r = sales::LancarNoDataset(m_banco, v, &TEstoque, formaPadrao());
        m_avisos << r.avisos;
        // What the edit changed on the document's other rows is written
        // with it, in its transaction: a cancelled edit leaves them as they were.
        const QString chave = v.FieldByName(QStringLiteral("Chave")).AsString();
        if (m_emissaoAlterada && !v.FieldByName(QStringLiteral("Emissao")).IsNull())
            sales::AlterarEmissaoMovimento(m_banco, chave, v.FieldByName(QStringLiteral("Emissao")).AsDate());
        if (m_destinatarioAlterado)
            sales::AlterarDestinatarioMovimento(m_banco, chave, v.FieldByName(QStringLiteral("Cliente")).AsString(),
                                                sales::CodigoDoPagador(v));
    };
    montarTela();
    montarMenu();
    FormCreate();
}

TFVendas2::~TFVendas2()
{
    m_dsVendas.reset();
    m_dsEstoque.reset();
}

void TFVendas2::montarDatasets()
{
    TVendas.SetIndexFieldNames(QStringLiteral("Emissao"));
    TCFOP.SetIndexFieldNames(QStringLiteral("Natureza"));
    sales::RegrasCFOP(TCFOP);
    TClientes.SetIndexFieldNames(QStringLiteral("Nome"));
    TProdutos.SetFilter({{QStringLiteral("Servico"), db::Op::Eq, QStringLiteral("F")}});
    TProdutos.SetIndexFieldNames(QStringLiteral("Descricao"));
    TServicos.SetFilter({{QStringLiteral("Servico"), db::Op::Eq, QStringLiteral("T")}});
    TServicos.SetIndexFieldNames(QStringLiteral("Descricao"));
    TVendedores.SetIndexFieldNames(QStringLiteral("Nome"));
    TFaturadores.SetIndexFieldNames(QStringLiteral("Descricao"));
    TMunicipiosIBGE.SetIndexFieldNames(QStringLiteral("Cidade"));
    TPlacas.SetIndexFieldNames(QStringLiteral("Placa"));

    using FT = db::FieldType;
    auto cliente = [&](const QString& nome, const QString& chave, const QString& resultado) {
        TVendas.AddLookupField(nome, FT::Text, chave, TClientes, QStringLiteral("Cliente"), resultado);
    };
    for (const char* c : {"Nome", "Fantasia", "CGC", "Inscricao", "Endereco", "Bairro", "Cidade", "CEP", "Fone",
                          "IBGECidade"})
        cliente(QString::fromLatin1(c), QStringLiteral("Cliente"), QString::fromLatin1(c));
    cliente(QStringLiteral("Estado"), QStringLiteral("Cliente"), QStringLiteral("UF"));
    for (const auto& [campo, sufixo] : {std::pair{"Remetente", "Remetente"}, std::pair{"Cosignatario", "Cosignatario"},
                                        std::pair{"Redespacho", "Redespacho"}}) {
        for (const char* c : {"Nome", "Fantasia", "CGC", "Inscricao", "Endereco", "Bairro", "Cidade", "CEP", "Fone",
                              "IBGECidade"})
            cliente(QString::fromLatin1(c) + QString::fromLatin1(sufixo), QString::fromLatin1(campo),
                    QString::fromLatin1(c));
        cliente(QStringLiteral("UF") + QString::fromLatin1(sufixo), QString::fromLatin1(campo), QStringLiteral("UF"));
    }
    TVendas.AddLookupField(QStringLiteral("NomeVendedor"), FT::Text, QStringLiteral("Vendedor"), TVendedores,
                           QStringLiteral("Vendedor"), QStringLiteral("Nome"));
    TVendas.AddLookupField(QStringLiteral("NomeVendedor2"), FT::Text, QStringLiteral("Vendedor2"), TVendedores,
                           QStringLiteral("Vendedor"), QStringLiteral("Nome"));
    TVendas.AddLookupField(QStringLiteral("Tipo"), FT::Text, QStringLiteral("TpRecebimento"), TFaturadores,
                           QStringLiteral("Faturador"), QStringLiteral("Descricao"));
    // Does the payment method issue bank slips ("T")?
    TVendas.AddLookupField(QStringLiteral("Boleto"), FT::Text, QStringLiteral("TpRecebimento"), TFaturadores,
                           QStringLiteral("Faturador"), QStringLiteral("Boleto"));
    TVendas.AddLookupField(QStringLiteral("Natureza"), FT::Text, QStringLiteral("CFOP"), TCFOP,
                           QStringLiteral("Chave"), QStringLiteral("Natureza"));
    TVendas.AddLookupField(QStringLiteral("CFOP2"), FT::Text, QStringLiteral("CFOP"), TCFOP, QStringLiteral("Chave"),
                           QStringLiteral("CFOP"));
    TVendas.AddLookupField(QStringLiteral("DescricaoNaturezaCarga"), FT::Text, QStringLiteral("NaturezaCarga"),
                           TProdutos, QStringLiteral("Produto"), QStringLiteral("Descricao"));
    TVendas.AddLookupField(QStringLiteral("CidadeColeta"), FT::Text, QStringLiteral("Coleta"), TMunicipiosIBGE,
                           QStringLiteral("IBGECidade"), QStringLiteral("Cidade"));
    // Computed by the freight calculation; empty until it is wired in.
    for (const char* c : {"Base", "AdValoremValor", "ICMSValor", "TotalFrete", "INSSValor"})
        TVendas.AddCalculatedField(QString::fromLatin1(c), FT::Money);

    TNFVenda.SetIndexFieldNames(QStringLiteral("Chave;Chave2"));
    TNFVenda.SetMaster(&TVendas, {{QStringLiteral("Chave"), QStringLiteral("Chave")}});
    // A typed key that is no NF-e of this document (not a key, another
    // model, its check digit wrong, already carried) is refused as it is
    // typed, not when the CT-e is issued; the writer checks it again. A row
    // whose key stays as its edit read it (a weight or value corrected)
    // writes no key and so adds none to the document: only its form is
    // checked, without asking the database before the posting.
    TNFVenda.AfterEdit = [this](db::Dataset& nf) { m_nfLida = nf.FieldByName(QStringLiteral("NF")).AsString(); };
    TNFVenda.BeforePost = [this](db::Dataset& nf) {
        const QString chaveNF = nf.FieldByName(QStringLiteral("NF")).AsString();
        const QString recusa =
            nf.state() == db::State::Edit && chaveNF == m_nfLida
                ? RecusaChaveNFeDigitada(chaveNF)
                : sales::RecusaNotaDoConhecimento(
                      m_banco, nf.FieldByName(QStringLiteral("Chave")).AsString(),
                      nf.state() == db::State::Insert ? 0 : nf.FieldByName(QStringLiteral("Chave2")).AsInteger(), chaveNF);
        if (recusa.isEmpty()) return;
        ui::ShowMessage(recusa);
        throw db::Abort{};
    };
    // What the document's posting with the row had to say (instalments it
    // could not rebuild), once the row is written.
    TNFVenda.AfterPost = TNFVenda.AfterDelete = [this](db::Dataset&) {
        m_notasGravadas = true;
        m_avisos << TNFVenda.TomarAvisos();
        mostrarAvisos();
    };
    TEstoque.AddCalculatedField(QStringLiteral("FretePesoCalculado"), FT::Money);
    TEstoque.SetFilter({{QStringLiteral("Tipo"), db::Op::Eq, QStringLiteral("Saída2")}});
    TEstoque.SetMaster(&TVendas, {{QStringLiteral("Chave"), QStringLiteral("Chave1")}});
    TEstoque.SetParent(sales::PaiDoConhecimento(m_banco, QStringLiteral("Chave1")));
    TCAReceber.SetFilter({{QStringLiteral("Criador"), db::Op::Eq, QStringLiteral("V")}});
    TCAReceber.SetMaster(&TVendas, {{QStringLiteral("Chave"), QStringLiteral("Chave")}});
}

void TFVendas2::regrasCampos()
{
    // A row is calculated as it is read, before the stock detail has followed
    // it: only the document's own stock row gives its "F. Valor".
    const auto gravado = [this](const QString& chave) { return fValorGravado(chave); };
    TVendas.OnCalcFields = [this, gravado](db::Dataset& v) { sales::PreencherCalculados(v, &TEstoque, gravado); };
    TVendas.AddListener([this] { esquecerFValores(); });
    TEstoque.AddListener([this] { esquecerFValores(); });
    TEstoque.OnCalcFields = [this](db::Dataset& e) {
        sales::PreencherSubtotal(e, TVendas.Active() && TVendas.FieldByName(QStringLiteral("UF")).AsString() == u"T");
    };
    TVendas.AfterScroll = [this](db::Dataset&) { AfterScroll(); };
    for (int p = 0; p < 4; ++p)
        TVendas.FieldByName(sales::CampoDaParte(sales::Parte(p))).OnChange = [this, p](db::Field&) { parteAlterada(p); };
    TVendas.FieldByName(QStringLiteral("CFOP")).OnChange = [](db::Field& f) {
        if (f.AsString() == sales::ChaveCFOPAliquota12)
            f.DataSet().FieldByName(QStringLiteral("ICMS")).SetAsFloat(sales::AliquotaCFOP02);
    };
    TVendas.FieldByName(QStringLiteral("Vendedor2")).OnChange = [this](db::Field& f) {
        const sales::PlacasMotorista p = sales::PlacasDoMotorista(m_banco, f.AsString());
        f.DataSet().FieldByName(QStringLiteral("PlacaCavalo")).SetAsInteger(p.cavalo);
        f.DataSet().FieldByName(QStringLiteral("PlacaCarreta")).SetAsInteger(p.carreta);
    };
    TVendas.FieldByName(QStringLiteral("UF")).OnChange = [this](db::Field&) { filtrarCidades(); };
    TEstoque.FieldByName(QStringLiteral("Produto")).OnChange = [this](db::Field& f) {
        const QVariant preco = TProdutos.Lookup(QStringLiteral("Produto"), f.AsString(), QStringLiteral("Preco_Tabela"));
        f.DataSet().FieldByName(QStringLiteral("PCadastro")).SetValue(preco.isValid() ? preco : QVariant(0));
    };
    // A new payment method or "F. Valor" checked on a stored document: its
    // posting builds the instalments again (nothing is written before).
    TVendas.FieldByName(QStringLiteral("Emissao")).OnChange = [this](db::Field& f) {
        // The stored document's stock rows and instalments follow a new issue date when it is posted.
        if (TVendas.state() == db::State::Edit && !f.IsNull()) m_emissaoAlterada = true;
    };
    // Every change of the document or of its stock row moves "Total frete" and the total label together.
    for (db::Dataset* ds : {static_cast<db::Dataset*>(&TVendas), static_cast<db::Dataset*>(&TEstoque)})
        for (int i = 0; i < ds->FieldCount(); ++i) {
            db::Field& f = ds->Fields(i);
            if (f.FieldKind() != db::Field::Kind::Data) continue;
            f.OnChange = [this, regra = f.OnChange](db::Field& c) {
                if (regra) regra(c);
                mostrarTotal(false);
            };
        }
    sales::RegrasParcelasDoConhecimento(m_banco, TCAReceber, TVendas, [this] { return baseMostrada(); });
}

QString TFVendas2::formaPadrao() const
{
    // The payment method the shared payment-method dataset stands on.
    if (!DataModule1) return {};
    db::Dataset& f = DataModule1->TFaturadores;
    if (!f.Active() || f.IsEmpty()) return {};
    return f.FieldByName(QStringLiteral("Faturador")).AsString();
}

void TFVendas2::taxaAerea(const QString& campo)
{
    // Air cargo: entering a rate still at 0 takes the company's default.
    if (!perfil::Ativo(427) || !editando()) return;
    db::Field& f = TVendas.FieldByName(campo);
    if (f.AsFloat() != 0) return;
    const bool adValorem = campo == u"AdValorem";
    db::sql::Statement st = db::sql::exec(
        m_banco, adValorem ? QStringLiteral("SELECT TaxaMinima FROM Cad_Empresa ORDER BY Empresa")
                           : QStringLiteral("SELECT TaxaRedespacho FROM Cad_Empresa ORDER BY Empresa"));
    if (!st->next() || st->value(0).isNull() || st->value(0).toString().isEmpty()) return;
    if (adValorem)
        f.SetAsFloat(st->value(0).toDouble());
    else
        sales::DefinirMoeda(TVendas, campo, Currency::fromRaw(
            db::sql::fromDb(m_banco.backend(), db::FieldType::Money, st->value(0)).toLongLong()));
    m_dsVendas->Atualizar();
}

void TFVendas2::parteAlterada(int indice)
{
    if (!editando()) return;
    const auto parte = sales::Parte(indice);
    const QString codigo = TVendas.FieldByName(sales::CampoDaParte(parte)).AsString();
    const QString frete = TVendas.FieldByName(QStringLiteral("FretePorConta")).AsString();
    const bool perfil427 = perfil::Ativo(427);
    const bool carrega = sales::CarregaPadroes(parte, frete) && !(parte == sales::Parte::Remetente && perfil427);
    const bool estoque = TEstoque.Active() && !TEstoque.IsEmpty();
    // What the party brings is read and checked against the document's
    // fields first: a register row holding what the document does not (a
    // rate or an amount of more places, written before its columns kept the
    // document's) refuses the party whole, before the stock row is posted.
    std::optional<sales::PadroesFrete> p;
    if (carrega) {
        p = sales::LerPadroesFrete(m_banco, codigo);
        sales::ConferirPadroes(TVendas, estoque ? &TEstoque : nullptr, *p, parte);
    }
    std::optional<double> icms;
    if (parte == sales::Parte::Destinatario) {
        icms = sales::AliquotaICMS(m_banco, codigo);
        TVendas.FieldByName(QStringLiteral("ICMS")).ConferirDominio(*icms);
    }
    if (p) {
        sales::AplicarPadroes(TVendas, *p, parte);
        // The value per weight unit belongs to the document's stock row.
        if (estoque) {
            const bool jaEditando = TEstoque.state() != db::State::Browse;
            if (!jaEditando) TEstoque.Edit();
            TEstoque.FieldByName(QStringLiteral("PCadastro")).SetAsCurrency(p->valorVol);
            if (!jaEditando) TEstoque.Post();
        }
    }
    if (!icms) return;
    // The stored document's stock rows and instalments take the new recipient when it is posted.
    if (TVendas.state() == db::State::Edit) m_destinatarioAlterado = true;
    TVendas.FieldByName(QStringLiteral("ICMS")).SetAsFloat(*icms);
}

void TFVendas2::filtrarCidades()
{
    if (!TMunicipiosIBGE.Active()) return;
    const auto filtro = sales::FiltroCidadesColeta(TVendas.FieldByName(QStringLiteral("UF")).AsString());
    if (TMunicipiosIBGE.filter().size() == filtro.size()
        && (filtro.isEmpty() || TMunicipiosIBGE.filter().first().value == filtro.first().value))
        return;
    TMunicipiosIBGE.SetFilter(filtro);
}

void TFVendas2::desfiltrarCidades()
{
    if (TMunicipiosIBGE.Active() && !TMunicipiosIBGE.filter().isEmpty()) TMunicipiosIBGE.ClearFilter();
}

bool TFVendas2::editando() const
{
    return TVendas.state() == db::State::Insert || TVendas.state() == db::State::Edit;
}

QWidget* TFVendas2::Controle(const QString& nome) const { return findChild<QWidget*>(nome); }

void TFVendas2::montarTela()
{
    m_dsVendas = std::make_unique<ui::FonteDados>(&TVendas, false);
    m_dsEstoque = std::make_unique<ui::FonteDados>(&TEstoque, false);
    ui::FonteDados* dv = m_dsVendas.get();
    ui::FonteDados* de = m_dsEstoque.get();
    for (ui::FonteDados* f : {dv, de}) connect(f, &ui::FonteDados::atualizado, this, [this] { mostrarCabecalhoFechado(); });

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    raiz->setSpacing(2);   // the freight row's two lines must fit the window's height at 768

    // ---- toolbar
    auto* barra = new QHBoxLayout;
    barra->setSpacing(2);   // the window's fixed width holds every caption only with tight gaps
    auto botao = [&](const QString& nome, const QString& texto, const QString& dica, auto acao) {
        auto* b = new QToolButton(this);
        b->setObjectName(nome);
        b->setText(texto);
        b->setToolTip(dica);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, acao);
        barra->addWidget(b);
        return b;
    };
    m_navegacao = new QWidget(this);
    m_navegacao->setObjectName(QStringLiteral("DBNNavVendas"));
    {
        auto* l = new QHBoxLayout(m_navegacao);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        auto nav = [&](const QString& t, const QString& dica, auto f) {
            auto* b = new QToolButton(m_navegacao);
            b->setText(t);
            b->setToolTip(dica);
            b->setAutoRaise(true);
            b->setFixedWidth(24);
            connect(b, &QToolButton::clicked, this, [this, f] {
                ui::ExecutarAcao([&] {
                    f();
                });
                // The boxes and the list show the document the buttons act on.
                m_dsVendas->Atualizar();
            });
            l->addWidget(b);
        };
        nav(QStringLiteral("|◀"), QStringLiteral("Primeiro"), [this] { TVendas.First(); });
        nav(QStringLiteral("◀"), QStringLiteral("Anterior"), [this] { TVendas.Prior(); });
        nav(QStringLiteral("▶"), QStringLiteral("Próximo"), [this] { TVendas.Next(); });
        nav(QStringLiteral("▶|"), QStringLiteral("Último"), [this] { TVendas.Last(); });
    }
    barra->addWidget(m_navegacao);
    m_sbLocalizar = botao(QStringLiteral("SBLocalizar"), QStringLiteral("Localizar por: Emissão"),
                          QStringLiteral("Localizar"), [this] { SBLocalizarClick(); });
    m_sbLocalizar->setAutoRaise(false);
    // As wide as its longest caption, so the bar does not move as it cycles.
    m_sbLocalizar->setFixedWidth(
        m_sbLocalizar->fontMetrics().horizontalAdvance(QStringLiteral("Localizar por: Documento")) + 10);
    m_eLocCliente = new QLineEdit(this);
    m_eLocCliente->setObjectName(QStringLiteral("ELocCliente"));
    // Gives up width before a caption of the bar is cut.
    m_eLocCliente->setMinimumWidth(m_eLocCliente->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 12);
    m_eLocCliente->setMaximumWidth(110);
    m_eLocCliente->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_eLocCliente, &QLineEdit::textEdited, this, &TFVendas2::ELocClienteChange);
    connect(m_eLocCliente, &QLineEdit::returnPressed, this, &TFVendas2::ELocClienteKeyEnter);
    barra->addWidget(m_eLocCliente);
    m_bIncluir = botao(QStringLiteral("DBNMovVendas"), QStringLiteral("+"), QStringLiteral("Incluir"),
                       [this] { BBIncluirClick(); });
    m_bAlterar = botao(QStringLiteral("DBNMovVendas2"), QStringLiteral("✎"), QStringLiteral("Alterar"),
                       [this] { BBAlterarClick(); });
    m_bGravar = botao(QStringLiteral("DBNavigator3Post"), QStringLiteral("✔"), QStringLiteral("Gravar"),
                      [this] { BBGravarClick(); });
    m_bCancelar = botao(QStringLiteral("DBNavigator3Cancel"), QStringLiteral("✖"), QStringLiteral("Cancelar"),
                        [this] { BBCancelarClick(); });
    m_bCancelar->setProperty(ui::kAbandonaDigitacao, true);
    for (QToolButton* b : {m_bIncluir, m_bAlterar, m_bGravar, m_bCancelar}) b->setFixedWidth(24);
    m_sbCancelamento = botao(QStringLiteral("SBCancelamento"), QStringLiteral("Cancelar"),
                             QStringLiteral("Cancelar venda"), [this] { SBCancelamentoClick(); });
    botao(QStringLiteral("SpeedButton4"), QStringLiteral("Imprimir"), QStringLiteral("Imprimir conhecimento de transporte"),
          [this] { SpeedButton2Click(); });
    // The receipt button shares the print handler and is never shown.
    botao(QStringLiteral("SBComprovante"), QStringLiteral("Comprovante"),
          QStringLiteral("Imprimir conhecimento de transporte"), [this] { SpeedButton2Click(); })
        ->setVisible(false);
    botao(QStringLiteral("SBNF"), QStringLiteral("Duplicata"), QStringLiteral("Imprimir duplicata"),
          [this] { SBNFClick(); });
    botao(QStringLiteral("SBCarta"), QStringLiteral("Barreira"), QStringLiteral("Gerar Barreira Digital"),
          [this] { SBCartaClick(); });
    m_dbcbImpresso = new DBCheckBox(dv, QStringLiteral("Impresso"), QStringLiteral("Impresso"), this);
    m_dbcbImpresso->setObjectName(QStringLiteral("DBCBImpresso"));
    barra->addWidget(m_dbcbImpresso);
    barra->addStretch(1);
    m_eTotal = new QLabel(this);
    m_eTotal->setObjectName(QStringLiteral("ETotal"));
    m_eTotal->setToolTip(QStringLiteral("Total da fatura"));
    {
        // Room for the cancellation text (small) and a total up to 999.999,99 (large).
        QFont pequena = m_eTotal->font(), grande = pequena;
        pequena.setPointSize(9);
        grande.setPointSize(14);
        grande.setBold(true);
        m_eTotal->setMinimumWidth(
            std::max(QFontMetrics(pequena).horizontalAdvance(QStringLiteral("Cancelado em 00/00/0000")),
                     QFontMetrics(grande).horizontalAdvance(QStringLiteral("R$ 999.999,99")))
            + 2);
    }
    barra->addWidget(m_eTotal);
    raiz->addLayout(barra);

    // ---- header
    auto* cab = new QGroupBox(this);
    auto* g = new QGridLayout(cab);
    g->setContentsMargins(4, 2, 4, 2);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    auto rotulo = [&](const QString& nome, const QString& texto, int lin, int col, int span = 1) {
        auto* l = new QLabel(texto, cab);
        l->setObjectName(nome);
        g->addWidget(l, lin, col, 1, span);
        return l;
    };
    auto edit = [&](ui::FonteDados* f, const QString& campo, int lin, int col, int span = 1) {
        auto* e = new DBEdit(f, campo, cab);
        e->setObjectName(QStringLiteral("DBE") + campo);
        e->installEventFilter(this);
        g->addWidget(e, lin, col, 1, span);
        return e;
    };
    auto lista = [&](const QString& nome, const QString& campo, db::Dataset* ds, const QString& chave,
                     const QString& exibir, int lin, int col, int span = 1) {
        auto* c = new DBLookupComboBox(dv, campo, ds, chave, exibir, cab);
        c->setObjectName(nome);
        c->installEventFilter(this);
        g->addWidget(c, lin, col, 1, span);
        return c;
    };
    auto fixa = [&](const QString& nome, const QString& campo, const QStringList& itens, int lin, int col, int span = 1) {
        auto* c = new DBComboBox(dv, campo, itens, DBComboBox::Entrada::CompletaNaLista, cab);
        c->setObjectName(nome);
        c->installEventFilter(this);
        g->addWidget(c, lin, col, 1, span);
        return c;
    };

    // Row 0/1: issue date, number, manifest, freight type, NF value, payment method, operation, delivery.
    rotulo(QStringLiteral("LEmissao"), cap("Emissão"), 0, 0);
    m_eEmissao = edit(dv, QStringLiteral("Emissao"), 1, 0);
    m_eEmissao->setObjectName(QStringLiteral("DBEEmissao"));
    rotulo(QStringLiteral("LDocumento"), QStringLiteral("Documento"), 0, 1);
    m_eDocumento = edit(dv, QStringLiteral("Documento"), 1, 1);
    m_eDocumento->setObjectName(QStringLiteral("DBEDocumento"));
    rotulo(QStringLiteral("LManifesto"), QStringLiteral("Manisfesto"), 0, 2);
    edit(dv, QStringLiteral("Manifesto"), 1, 2);
    rotulo(QStringLiteral("LTipoFrete"), QStringLiteral("Tipo de frete"), 0, 3);
    fixa(QStringLiteral("DBCBFretePorConta"), QStringLiteral("FretePorConta"), sales::TiposDeFrete(), 1, 3);
    rotulo(QStringLiteral("LValorNF"), QStringLiteral("Valor NF"), 0, 4);
    edit(dv, QStringLiteral("ValorNF"), 1, 4);
    rotulo(QStringLiteral("LTipo"), QStringLiteral("Tipo"), 0, 5);
    edit(dv, QStringLiteral("TpRecebimento"), 1, 5)->setMaximumWidth(40);
    rotulo(QStringLiteral("LDescricaoRecebimento"), cap("Descrição do recebimento"), 0, 6, 2);
    lista(QStringLiteral("DBLCBTipo"), QStringLiteral("TpRecebimento"), &TFaturadores, QStringLiteral("Faturador"),
          QStringLiteral("Descricao"), 1, 6, 2);
    rotulo(QStringLiteral("LOperacoes"), cap("Operações"), 0, 8, 2);
    {
        auto* c = new DBLookupComboBox(de, QStringLiteral("Produto"), &TServicos, QStringLiteral("Produto"),
                                       QStringLiteral("Descricao"), cab);
        c->setObjectName(QStringLiteral("DBLCBOperacoes"));
        g->addWidget(c, 1, 8, 1, 2);
    }
    rotulo(QStringLiteral("LEntrega"), QStringLiteral("Entrega"), 0, 10, 2);
    edit(dv, QStringLiteral("Entrega"), 1, 10, 2);

    // Rows 2-5: the four parties, code box and list of trade names.
    struct P { const char* rotulo; const char* campo; };
    const P partes[] = {{"Remetente", "Remetente"}, {"Destinatário", "Cliente"}, {"Redespacho", "Redespacho"},
                        {"Consignatário", "Cosignatario"}};
    for (int i = 0; i < 4; ++i) {
        const int lin = 2 + (i / 2) * 2, col = (i % 2) * 6;
        const QString campo = QString::fromLatin1(partes[i].campo);
        rotulo(QStringLiteral("LCod") + campo, cap("Cód."), lin, col);
        rotulo(QStringLiteral("L") + campo, cap(partes[i].rotulo), lin, col + 1, 5);
        auto* e = edit(dv, campo, lin + 1, col);
        e->setObjectName(QStringLiteral("DBECod") + campo);
        e->setMaximumWidth(70);
        lista(QStringLiteral("DBLCB") + campo, campo, &TClientes, QStringLiteral("Cliente"), QStringLiteral("Fantasia"),
              lin + 1, col + 1, 5);
    }

    // Row 6/7: fiscal operation, cargo, payer, insurer, pickup state and city.
    rotulo(QStringLiteral("LNatureza"), QStringLiteral("Natureza fiscal"), 6, 0, 2);
    lista(QStringLiteral("DBLCBNatureza"), QStringLiteral("CFOP"), &TCFOP, QStringLiteral("Chave"),
          QStringLiteral("Natureza"), 7, 0, 2);
    rotulo(QStringLiteral("LCFOP"), QStringLiteral("CFOP"), 6, 2);
    lista(QStringLiteral("DBLCBCFOP"), QStringLiteral("CFOP"), &TCFOP, QStringLiteral("Chave"), QStringLiteral("CFOP"),
          7, 2);
    {
        auto* b = new QToolButton(cab);
        b->setObjectName(QStringLiteral("BitBtn1"));
        b->setText(QStringLiteral("…"));
        b->setToolTip(QStringLiteral("Cadastro de naturezas"));
        connect(b, &QToolButton::clicked, this, &TFVendas2::BitBtn1Click);
        g->addWidget(b, 7, 3, Qt::AlignLeft);
    }
    rotulo(QStringLiteral("LNaturezaCarga"), QStringLiteral("Natureza da carga"), 6, 4, 2);
    lista(QStringLiteral("DBLCBNaturezaCarga"), QStringLiteral("NaturezaCarga"), &TProdutos, QStringLiteral("Produto"),
          QStringLiteral("Descricao"), 7, 4, 2);
    rotulo(QStringLiteral("LResponsavel"), cap("Responsável"), 6, 6, 2);
    fixa(QStringLiteral("DBCBResponsavel"), QStringLiteral("FretePorConta"), sales::Responsaveis(), 7, 6, 2);
    rotulo(QStringLiteral("LSeguradora"), QStringLiteral("Seguradora"), 6, 8);
    edit(dv, QStringLiteral("Seguradora"), 7, 8);
    rotulo(QStringLiteral("LAeroporto"), QStringLiteral("Aeroporto"), 6, 9)->setVisible(false);
    auto* aeroporto = fixa(QStringLiteral("DBCBAeroporto"), QStringLiteral("Aeroporto"),
                           {QStringLiteral("Sim"), cap("Não")}, 7, 9);
    aeroporto->setEnabled(false);
    aeroporto->setVisible(false);
    auto* uf = fixa(QStringLiteral("DBCBUF"), QStringLiteral("UF"), Estados, 7, 10);
    uf->setMaximumWidth(60);
    rotulo(QStringLiteral("LColeta"), QStringLiteral("Coleta"), 6, 10, 2);
    lista(QStringLiteral("DBLCBColeta"), QStringLiteral("Coleta"), &TMunicipiosIBGE, QStringLiteral("IBGECidade"),
          QStringLiteral("Cidade"), 7, 11);

    // Rows 8/9: the freight row, each box under its caption; a hidden box
    // (profile 427) closes its gap.
    struct F { const char* nome; const char* rotulo; const char* campo; bool estoque; };
    const F frete[] = {{"Especie", "Espécie", "Especie", false},   {"FValor", "F. Valor", "CCadastro", true},
                       {"FPeso", "F. Peso", "Semana", true},       {"VPeso", "V. Peso", "PCadastro", true},
                       {"AdValorem", "Ad. Valorem", "AdValorem", false}, {"FSubTotal", "F. SubTotal", "FretePesoCalculado", true},
                       {"FreteValor", "Frete (valor)", "", false}, {"SecCat", "SecCat", "SecCat", false},
                       {"Despacho", "Despacho", "Despacho", false}, {"Pedagio", "Pedagio", "Pedagio", false},
                       {"Ademe", "Ademe", "Ademe", false},         {"Awb", "Awb", "Awb", false},
                       {"Outros", "Outros", "Outros", false},      {"TotalFrete", "Total frete", "", false}};
    // Two lines of seven (rows 8 and 9): each value box holds 999.999,99 at
    // the window's width.
    QHBoxLayout* linhaFrete = nullptr;
    int nFrete = 0;
    for (const F& f : frete) {
        if (nFrete++ % 7 == 0) {
            linhaFrete = new QHBoxLayout;
            linhaFrete->setSpacing(4);
            g->addLayout(linhaFrete, 8 + (nFrete - 1) / 7, 0, 1, 12);
        }
        auto* caixa = new QWidget(cab);
        caixa->setObjectName(QStringLiteral("P") + QString::fromLatin1(f.nome));
        auto* v = new QVBoxLayout(caixa);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(1);
        auto* l = new QLabel(cap(f.rotulo), caixa);
        l->setObjectName(QStringLiteral("L") + QString::fromLatin1(f.nome));
        v->addWidget(l);
        QLineEdit* e = nullptr;
        if (*f.campo) {
            auto* d = new DBEdit(f.estoque ? de : dv, QString::fromLatin1(f.campo), caixa);
            d->installEventFilter(this);
            e = d;
        } else {
            e = new QLineEdit(caixa);   // "Total frete" is the total's own box; "Frete (valor)" no rule fills
            e->setReadOnly(true);
            if (f.nome == std::string_view("TotalFrete")) m_eTotalFrete = e;
        }
        e->setObjectName(QStringLiteral("DBE") + QString::fromLatin1(f.nome));
        // The caption names the box in its messages ("V. Peso", not its column).
        l->setBuddy(e);
        e->setMinimumWidth(40);
        v->addWidget(e);
        linhaFrete->addWidget(caixa, f.nome == std::string_view("Especie") ? 2 : 1);
    }
    for (const auto& [nome, dica] : {std::pair{"PFPeso", "Peso total do frete"}, std::pair{"PVPeso", "Valor do peso unitário"}})
        if (auto* caixa = cab->findChild<QWidget*>(QLatin1String(nome)))
            for (QWidget* w : caixa->findChildren<QWidget*>()) w->setToolTip(QString::fromUtf8(dica));

    // Rows 10/11: rate, seller, driver, volumes, vehicles, flags.
    rotulo(QStringLiteral("LICMS"), QStringLiteral("ICMS"), 10, 0);
    edit(dv, QStringLiteral("ICMS"), 11, 0);
    rotulo(QStringLiteral("LValorICMS"), QStringLiteral("Valor ICMS"), 10, 1);
    edit(dv, QStringLiteral("ICMSValor"), 11, 1);
    rotulo(QStringLiteral("LEmissor"), QStringLiteral("M3 / L"), 10, 2);
    // The box takes at most 2 characters (the column is wider).
    edit(dv, QStringLiteral("Emissor"), 11, 2)
        ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,2}")), cab));
    rotulo(QStringLiteral("LVendedor"), QStringLiteral("Vendedor"), 10, 3, 2);
    lista(QStringLiteral("DBLCBVendedor"), QStringLiteral("Vendedor"), &TVendedores, QStringLiteral("Vendedor"),
          QStringLiteral("Nome"), 11, 3, 2);
    rotulo(QStringLiteral("LMotorista"), QStringLiteral("Motorista"), 10, 5, 2);
    lista(QStringLiteral("DBLCBMotorista"), QStringLiteral("Vendedor2"), &TVendedores, QStringLiteral("Vendedor"),
          QStringLiteral("Nome"), 11, 5, 2);
    rotulo(QStringLiteral("LVol"), QStringLiteral("Vol"), 10, 7);
    {
        auto* e = new DBEdit(de, QStringLiteral("Unidade"), cab);
        e->setObjectName(QStringLiteral("DBEVol"));
        g->addWidget(e, 11, 7);
    }
    rotulo(QStringLiteral("LPlacaCavalo"), QStringLiteral("Placa  (cavalo)"), 10, 8);
    lista(QStringLiteral("DBLCBPlacaCavalo"), QStringLiteral("PlacaCavalo"), &TPlacas, QStringLiteral("Chave"),
          QStringLiteral("Placa"), 11, 8);
    rotulo(QStringLiteral("LPlacaCarreta"), QStringLiteral("Placa (carreta)"), 10, 9);
    lista(QStringLiteral("DBLCBPlacaCarreta"), QStringLiteral("PlacaCarreta"), &TPlacas, QStringLiteral("Chave"),
          QStringLiteral("Placa"), 11, 9);
    {
        auto* caixas = new QGridLayout;
        caixas->setVerticalSpacing(0);
        int n = 0;
        for (const auto& [nome, campo, texto] :
             {std::tuple{"DBCBCotacao", "Cotacao", "Cotação"}, std::tuple{"DBCBFValor", "Devolucao", "F. Valor"},
              std::tuple{"DBCBFPeso", "UF", "F. Peso"}}) {
            auto* c = new DBCheckBox(dv, QString::fromLatin1(campo), cap(texto), cab);
            c->setObjectName(QString::fromLatin1(nome));
            caixas->addWidget(c, n / 2, n % 2);
            ++n;
        }
        auto* er = new DBCheckBox(dv, QStringLiteral("ER"), QStringLiteral("ER"), cab);
        er->setObjectName(QStringLiteral("DBCBER"));
        er->SomenteLeitura = true;
        caixas->addWidget(er, 1, 1);
        g->addLayout(caixas, 10, 10, 2, 2);
    }
    rotulo(QStringLiteral("LObservacoes"), QStringLiteral("Observacoes"), 12, 0, 2);
    edit(dv, QStringLiteral("Observacoes"), 13, 0, 12);
    g->setColumnMinimumWidth(3, 110);
    raiz->addWidget(cab);
    // Lists take their width from the layout, not from their longest item.
    for (QComboBox* c : cab->findChildren<QComboBox*>()) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(3);
        c->setMinimumWidth(40);
    }
    for (QLineEdit* e : cab->findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget())) e->setMinimumWidth(36);
    for (const F& f : frete)
        if (auto* e = cab->findChild<QLineEdit*>(QStringLiteral("DBE") + QString::fromLatin1(f.nome)))
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("999.999,99")) + 12);
    // Both lists edit who pays: each shows the longest value of either whole.
    const QStringList pagadores = sales::TiposDeFrete() + sales::Responsaveis();
    for (const char* nome : {"DBCBFretePorConta", "DBCBResponsavel"})
        if (auto* c = cab->findChild<QComboBox*>(QString::fromLatin1(nome))) c->setMinimumWidth(larguraLista(c, pagadores));
    m_eEmissao->setMinimumWidth(m_eEmissao->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 10);

    // ---- grids: carried NF-e and instalments side by side, documents below.
    auto* meio = new QHBoxLayout;
    auto* gbNotas = new QGroupBox(QStringLiteral("Notas fiscais"), this);
    auto* ln = new QVBoxLayout(gbNotas);
    ln->setContentsMargins(2, 2, 2, 2);
    using C = ui::ColunaEdicao;
    auto* modeloNotas = new ModeloNotas(
        m_banco, TNFVenda,
        {C{QStringLiteral("NF"), QStringLiteral("Chave NFe")}, C{QStringLiteral("Peso"), QStringLiteral("Peso")},
         C{QStringLiteral("Valor"), QStringLiteral("Valor")}, C{QStringLiteral("UFEmitente"), QStringLiteral("UF")},
         C{QStringLiteral("CNPJEmitente"), QStringLiteral("CNPJ")},
         C{QStringLiteral("InscricaoEmitente"), cap("Inscrição")}, C{QStringLiteral("Serie"), cap("Série")},
         C{QStringLiteral("Emissao"), cap("Emissão")}, C{QStringLiteral("BaseICMS"), QStringLiteral("BaseICMS")},
         C{QStringLiteral("ICMS"), QStringLiteral("ICMS")}, C{QStringLiteral("ICMSSubst"), QStringLiteral("ICMSSubst")}},
        gbNotas);
    modeloNotas->ChaveDocumento = [this] { return TVendas.FieldByName(QStringLiteral("Chave")).AsString(); };
    // A state is typed in capitals; a tax number may be typed with its dots,
    // slash and hyphen, and is kept as its digits.
    modeloNotas->AoDigitar = [](const QString& campo, const QString& texto) {
        if (campo == u"UFEmitente") return texto.trimmed().toUpper();
        if (campo == u"CNPJEmitente") {
            static const QRegularExpression mascara(QStringLiteral("^[0-9./ -]*$"));
            if (mascara.match(texto).hasMatch()) return QString(texto).remove(QRegularExpression(QStringLiteral("[^0-9]")));
        }
        return texto;
    };
    m_modeloNotas = modeloNotas;
    m_dbgNotas = new ui::GradeEdicao(*modeloNotas, gbNotas);
    m_dbgNotas->verticalHeader()->hide();
    m_dbgNotas->setAlternatingRowColors(true);
    m_dbgNotas->setObjectName(QStringLiteral("DBGNotas"));
    {
        const QString chave(44, u'0'), valor = QStringLiteral("000000,00");
        larguraDasColunas(m_dbgNotas, {chave, QStringLiteral("00000,000"), valor, QStringLiteral("MM"), QString(14, u'0'),
                                       QString(14, u'0'), QStringLiteral("000"), QStringLiteral("00/00/0000"), valor,
                                       valor, valor});
    }
    m_dbgNotas->Modelo()->PodeEditar = [this] {
        return !TVendas.FieldByName(QStringLiteral("Chave")).AsString().isEmpty() && recusaDoDocumento().isEmpty();
    };
    // The row left for another one is posted with its document.
    m_dbgNotas->AntesDeSair = [this](const QModelIndex& de, const QModelIndex& para) {
        if (de.row() != para.row()) gravarNota();
        return true;
    };
    // Enter past the last column: a row without a key ends the typing (back
    // to "Emissão"); otherwise the next row, the row left being posted.
    m_dbgNotas->FimDaLinha = [this](int linha) {
        const QString nf = m_modeloNotas->data(m_modeloNotas->index(linha, 0), Qt::EditRole).toString().trimmed();
        if (nf.isEmpty()) {
            m_eEmissao->setFocus();
            return false;
        }
        return true;
    };
    m_dbgNotas->installEventFilter(this);
    connect(m_dbgNotas, &ui::GradeEdicao::saiu, this,
            [this] { QMetaObject::invokeMethod(this, [this] { DBGNotasExit(); }, Qt::QueuedConnection); });
    ln->addWidget(m_dbgNotas);
    meio->addWidget(gbNotas, 1);
    auto* gbCAR = new QGroupBox(QStringLiteral("CAR"), this);
    auto* lc = new QVBoxLayout(gbCAR);
    lc->setContentsMargins(2, 2, 2, 2);
    auto* fonteCAR = new ui::FonteDados(&TCAReceber, true, this);
    m_dbgCAR = new DBGrid(fonteCAR,
                          {{QStringLiteral("Tipo"), QStringLiteral("Tp"), 30}, {QStringLiteral("Dias"), QStringLiteral("dd"), 35},
                           {QStringLiteral("PP"), QStringLiteral("PP"), 30},
                           {QStringLiteral("Vencimento"), QStringLiteral("Vencimento"), 80},
                           {QStringLiteral("Cheque"), QStringLiteral("Cheque"), 60},
                           {QStringLiteral("Valor"), QStringLiteral("Valor"), 80}},
                          gbCAR);
    m_dbgCAR->setObjectName(QStringLiteral("DBGCAR"));
    m_dbgCAR->DefinirEditavel(true);   // cheque numbers and due dates are typed here
    m_dbgCAR->installEventFilter(this);
    larguraDasColunas(m_dbgCAR, {QStringLiteral("00"), QStringLiteral("000"), QStringLiteral("T"), QStringLiteral("00/00/0000"),
                                 QString(10, u'0'), QStringLiteral("000000,00")});
    // The instalments show every column; the NF-e grid takes the rest and scrolls.
    m_dbgCAR->setMinimumWidth(larguraTotal(m_dbgCAR));
    m_dbgCAR->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lc->addWidget(m_dbgCAR);
    meio->addWidget(gbCAR, 0);
    raiz->addLayout(meio, 2);

    m_dbgVendas = new DBGrid(dv,
                             {{QStringLiteral("Emissao"), cap("Emissão"), 130},
                              {QStringLiteral("Documento"), QStringLiteral("Documento"), 90},
                              {QStringLiteral("Cliente"), QStringLiteral("Cliente"), 60},
                              {QStringLiteral("FantasiaRemetente"), QStringLiteral("Remetente"), 300},
                              {QStringLiteral("Fantasia"), cap("Destinatário"), 300}},
                             this);
    m_dbgVendas->setObjectName(QStringLiteral("DBGVendas"));
    m_dbgVendas->setColumnWidth(0, m_dbgVendas->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 14);
    raiz->addWidget(m_dbgVendas, 1);
    for (QWidget* w : cab->findChildren<QWidget*>())
        if (auto* c = dynamic_cast<ui::ControleDados*>(w); c && guardadoNoFechamento(*c)) m_caixasDoFechamento.append({w, c});
}

void TFVendas2::montarMenu()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [&](const QString& nome, const QString& texto, const QKeySequence& atalho, auto acao) {
        auto* a = new QAction(texto, this);
        a->setObjectName(nome);
        a->setShortcut(atalho);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, acao);
        m_popup->addAction(a);
        addAction(a);   // the shortcut works while the item is hidden
        return a;
    };
    item(QStringLiteral("CartadecancelamentoeletrnicaCCE1"), cap("Carta de correção eletrônica (CCE)"),
         QKeySequence(QStringLiteral("Ctrl+Alt+E")), [this] { CartadecancelamentoeletrnicaCCE1Click(); });
    item(QStringLiteral("ConsultarresultadodoCTE1"), QStringLiteral("Consultar resultado do CTE"),
         QKeySequence(Qt::Key_F8), [this] { ConsultarresultadodoCTE1Click(); });
    item(QStringLiteral("Clientes1"), QStringLiteral("Clientes"), QKeySequence(Qt::Key_F2), [this] { ClientesClick(); });
    item(QStringLiteral("CTEdeconferncia1"), cap("CTE de conferência"), QKeySequence(QStringLiteral("Ctrl+Alt+D")),
         [this] { CTEdeconferncia1Click(); });
    item(QStringLiteral("CTEreferenciado1"), QStringLiteral("CTE referenciado"), QKeySequence(QStringLiteral("Ctrl+Alt+R")),
         [this] { CTEreferenciado1Click(); });
    auto* exportar = item(QStringLiteral("ExportarConhecimento"), QStringLiteral("Exportar Conhecimento"),
                          QKeySequence(QStringLiteral("Ctrl+E")), [this] { ExportarConhecimentoClick(); });
    exportar->setToolTip(QStringLiteral("Exportar conhecimento para PAMCARY"));
    exportar->setVisible(perfil::Ativo(385));
    item(QStringLiteral("Imprimirfatura1"), QStringLiteral("Imprimir Fatura"), QKeySequence(),
         [this] { Imprimirfatura1Click(); })
        ->setVisible(perfil::Ativo(355));
    item(QStringLiteral("MostrarchaveCTE1"), QStringLiteral("Mostrar chave CTE"), QKeySequence(QStringLiteral("Ctrl+X")),
         [this] { MostrarchaveCTE1Click(); });
    item(QStringLiteral("NFVenda1"), QStringLiteral("NF Venda"), QKeySequence(QStringLiteral("Ctrl+N")), [] {});
    item(QStringLiteral("ReciboFrete1"), QStringLiteral("Recibo Frete"), QKeySequence(QStringLiteral("Ctrl+R")),
         [this] { ReciboFrete1Click(); });
    // Air-cargo rates: shown under profile 427, their shortcuts live in every profile.
    item(QStringLiteral("OrvalisTaxaPeso1"), QStringLiteral("Orvalis TaxaPeso"), QKeySequence(QStringLiteral("Ctrl+T")),
         [this] {
             const QString cidade = TVendas.Active() && !TVendas.IsEmpty()
                 ? TVendas.FieldByName(QStringLiteral("CidadeRemetente")).AsString()
                 : QString();
             registrations::AbrirTaxasPorPeso(m_banco, cidade, this);
         })->setVisible(perfil::Ativo(427));
    item(QStringLiteral("OrvalisOrigemDestino1"), QStringLiteral("Orvalis Origem/Destino"),
         QKeySequence(QStringLiteral("Ctrl+O")), [this] {
             TFOrvalisCadOrigemDestino w(this);
             w.exec();
         })->setVisible(perfil::Ativo(427));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_popup->popup(mapToGlobal(p)); });
}

void TFVendas2::aplicarPerfil427()
{
    auto muda = [this](const char* rotulo, const char* edit, const char* texto, const char* dica) {
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(rotulo))) l->setText(cap(texto));
        if (auto* e = findChild<QWidget*>(QString::fromLatin1(edit))) e->setToolTip(cap(dica));
    };
    muda("LPedagio", "DBEPedagio", "Tx Destino", "Taxa Terrestre Destino");
    muda("LSecCat", "DBESecCat", "Tx Origem", "Taxa Terrestre Origem");
    muda("LDespacho", "DBEDespacho", "Tx Redespacho", "Taxa de Redespacho ( valor padrão no cadastro da empresa )");
    muda("LAwb", "DBEAwb", "Tx Transportador", "Taxa devida ao Transportador");
    for (const char* n : {"PAdeme", "PFreteValor"})
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(n))) w->hide();
    muda("LColeta", "", "AWB Ref. N°", "");
    muda("LEntrega", "", "Empresa Aérea", "");
    muda("LEmissor", "", "Minuta", "");
    if (auto* e = findChild<DBEdit*>(QStringLiteral("DBEEmissor"))) {
        e->setValidator(nullptr);
        e->setMinimumWidth(60);
    }
    if (auto* l = findChild<QLabel*>(QStringLiteral("LAeroporto"))) l->setVisible(true);
    if (auto* a = findChild<QWidget*>(QStringLiteral("DBCBAeroporto"))) a->setVisible(true);
    for (const char* n : {"DBCBAeroporto", "DBCBUF"})
        if (auto* w = findChild<QWidget*>(QString::fromLatin1(n))) w->setEnabled(true);
}

void TFVendas2::FormCreate()
{
    sales::DeclararTabelas();
    {
        const config::AjustesInstalacao& ajustes = config::Instalacao();
        m_logoComprovante = ajustes.LogoComprovante;
        m_logoComprovanteDANFE = ajustes.LogoDANFE();
    }
    ui::ExecutarAcao([&] {
        for (db::Table* t : {&TClientes, &TProdutos, &TServicos, &TVendedores, &TFaturadores, &TCFOP,
                             &TMunicipiosIBGE, &TPlacas})
            t->Open();
        TVendas.Open();
        TEstoque.Open();
        // "V. Peso" is a value per weight unit here: no sign.
        TEstoque.FieldByName(QStringLiteral("PCadastro")).RestringirDominio(formato::Dinheiro(2));
        // A line's price: no sign.
        TEstoque.FieldByName(QStringLiteral("Preco")).RestringirDominio(formato::Dinheiro(4));
        // Their captions, for a refusal that reaches them from another box
        // (the defaults a party brings).
        TEstoque.FieldByName(QStringLiteral("PCadastro")).DisplayLabel = QStringLiteral("V. Peso");
        TVendas.FieldByName(QStringLiteral("AdValorem")).DisplayLabel = QStringLiteral("Ad. Valorem");
        TCAReceber.Open();
        TNFVenda.Open();
        regrasCampos();
        TVendas.Last();
    });
    resize(1013, 700);   // fitted to the main window when first shown
    // The fiscal flag is changed by hand only with its own right.
    m_dbcbImpresso->SomenteLeitura = !direitos::Tem(Direito::AlterarImpresso);
    if (perfil::Ativo(427)) aplicarPerfil427();
    habilitarNavegacao(true);
    m_dsVendas->Atualizar();
    m_dsEstoque->Atualizar();
    mostrarTotal(true);
}

void TFVendas2::habilitarNavegacao(bool sim)
{
    m_navegacao->setEnabled(sim);
    m_bIncluir->setEnabled(sim);
    m_bAlterar->setEnabled(sim && TVendas.Active() && !TVendas.IsEmpty()
                           && TVendas.FieldByName(QStringLiteral("Cancelado")).IsNull());
    m_bGravar->setEnabled(!sim);
    m_bCancelar->setEnabled(!sim);
}

void TFVendas2::SBCancelamentoClick()
{
    if (editando() || !TVendas.Active() || TVendas.IsEmpty()) return;
    const QString chave = TVendas.FieldByName(QStringLiteral("Chave")).AsString();
    const bool ativo = TVendas.FieldByName(QStringLiteral("Cancelado")).IsNull();
    const auto atualizar = [&] {
        TVendas.Refresh();
        if (!TVendas.Locate(QStringLiteral("Chave"), chave)) TVendas.Last();
        TEstoque.Refresh();
        TCAReceber.Refresh();
    };
    ui::ExecutarAcao(
        [&] {
            const bool feito = ativo ? sales::CancelarVenda(m_banco, chave, config::Instalacao().CTe)
                                 : sales::EstornarVenda(m_banco, chave, config::Instalacao().CTe);
            if (feito) atualizar();
        },
        atualizar);
    m_dsVendas->Atualizar();
    AfterScroll();
}

void TFVendas2::SpeedButton2Click()
{
    if (!TVendas.Active() || TVendas.IsEmpty()) return;
    // Pending edits are saved first: the print works on the stored document.
    if (editando()) {
        if (m_eEmissao->text().trimmed().isEmpty()) return;
        if (!BBGravarClick()) return;
    }
    const QString chave = TVendas.FieldByName(QStringLiteral("Chave")).AsString();
    const QString documento = TVendas.FieldByName(QStringLiteral("Documento")).AsString();
    // Joining the fiscal books edits the document: the window's edit rule applies.
    if (TVendas.FieldByName(QStringLiteral("ER")).AsString() != u"T" || documento == chave) {
        const QDateTime emissao = TVendas.FieldByName(QStringLiteral("Emissao")).AsDateTime();
        if (!direitos::Tem(Direito::Cancelar) && emissao.isValid() && emissao.date() < QDate::currentDate()) {
            ui::ShowMessage(direitos::MensagemSemPermissao);
            return;
        }
    }
    const auto atualizar = [&] {
        TVendas.Refresh();
        if (!TVendas.Locate(QStringLiteral("Chave"), chave)) TVendas.Last();
        TEstoque.Refresh();
        TCAReceber.Refresh();
        m_dsVendas->Atualizar();
        AfterScroll();
        TotalizarVenda();
    };
    const bool seguir = ui::ExecutarAcao([&] {
        const config::AjustesInstalacao& ajustes = config::Instalacao();
        const sales::ConfiguracaoImpressao c{ajustes.CTe, ajustes.TipoCTe, ajustes.ImpressoraDOS, m_logoComprovanteDANFE,
                                            m_eTotal->text()};
        // The document as the clerk sees it: printed only while it is still so.
        const sales::ConhecimentoMostrado mostrado = sales::MostradoDe(TVendas, baseMostrada());
        if (!sales::ConferirAntesDeNumerar(m_banco, chave, c)) return false;
        // The print builds the instalments again from the freight: the
        // clerk is told before his changes to them are replaced.
        if (sales::ParcelasSeraoRefeitas(m_banco, chave)) ui::ShowMessage(sales::MensagemParcelasRefeitas);
        const sales::ResultadoNumeracao n = sales::PrepararImpressao(m_banco, mostrado);
        for (const QString& a : n.lancamento.avisos) ui::ShowMessage(a);
        atualizar();
        sales::ImprimirConhecimento(m_banco, chave, c);
        return true;
    }, true);
    if (!seguir) return;
    atualizar();
}

void TFVendas2::mostrarAvisos()
{
    const QStringList avisos = std::exchange(m_avisos, {});
    for (const QString& a : avisos) ui::ShowMessage(a);
}

namespace {

// The window as the slip run of its instalments sees it.
class JanelaDuplicataVendas2 : public sales::JanelaDuplicataFrete {
public:
    JanelaDuplicataVendas2(TFVendas2& j, ui::DBGrid* grade) : m_j(j), m_grade(grade) {}
    QWidget* Pai() override { return &m_j; }
    QString ChaveDocumento() override
    {
        if (!m_j.TVendas.Active() || m_j.TVendas.IsEmpty()) return {};
        return m_j.TVendas.FieldByName(QStringLiteral("Chave")).AsString();
    }
    void Restringir(const QString& pp) override
    {
        if (m_grade) m_grade->setEnabled(false);
        QList<db::Condition> f{{QStringLiteral("Criador"), db::Op::Eq, QStringLiteral("V")}};
        if (!pp.isEmpty()) f.append({QStringLiteral("PP"), db::Op::Eq, pp});
        m_j.TCAReceber.SetFilter(f);
    }
    void Restaurar() override
    {
        m_j.TCAReceber.SetFilter({{QStringLiteral("Criador"), db::Op::Eq, QStringLiteral("V")}});
        if (m_j.TCAReceber.Active() && m_j.TCAReceber.state() == db::State::Browse) m_j.TCAReceber.Refresh();
        if (m_grade) m_grade->setEnabled(true);
    }
    qint64 TituloAtual() override
    {
        if (!m_j.TCAReceber.Active() || m_j.TCAReceber.IsEmpty()) return 0;
        return m_j.TCAReceber.FieldByName(QStringLiteral("Chave2")).AsInteger();
    }
    QString LogoComprovante() override { return m_j.LogoComprovante(); }

private:
    TFVendas2& m_j;
    ui::DBGrid* m_grade;
};

}

void TFVendas2::SBNFClick() { EmitirDuplicata(QStringLiteral("T")); }

void TFVendas2::EmitirDuplicata(const QString& pp)
{
    sales::EmissaoDuplicataFrete* e = sales::EmissaoDuplicataFreteInstalada();
    if (!e) {
        indisponivel();
        return;
    }
    JanelaDuplicataVendas2 janela(*this, m_dbgCAR);
    e->EmitirDuplicata(janela, pp);
}

void TFVendas2::Imprimirfatura1Click()
{
    sales::EmissaoDuplicataFrete* e = sales::EmissaoDuplicataFreteInstalada();
    JanelaDuplicataVendas2 janela(*this, nullptr);
    if (!e || !e->ImprimirFatura(janela)) indisponivel();
}

bool TFVendas2::pedidoCTe(sales::PedidoCTe& p)
{
    if (!TVendas.Active() || TVendas.IsEmpty()) return false;
    p = {&m_banco, TVendas.FieldByName(QStringLiteral("Chave")).AsString(), config::Instalacao().TipoCTe, m_logoComprovanteDANFE,
         m_eTotal->text()};
    return !p.chave.isEmpty();
}

void TFVendas2::recarregarDocumento(const QString& chave)
{
    ui::ExecutarAcao([&] {
        TVendas.Refresh();
        if (!TVendas.Locate(QStringLiteral("Chave"), chave)) TVendas.Last();
    });
    m_dsVendas->Atualizar();
    AfterScroll();
}

void TFVendas2::ConsultarresultadodoCTE1Click()
{
    sales::PedidoCTe p;
    if (editando() || !pedidoCTe(p)) return;
    if (TVendas.FieldByName(QStringLiteral("Selo")).AsString() != u"Pendente") {
        ui::ShowMessage(QStringLiteral("Esta Nfe não está pendente."));
        return;
    }
    sales::IEmissaoCTe* e = sales::EmissaoCTe();
    if (!e) {
        indisponivel();
        return;
    }
    e->ConsultarResultado(p);
    recarregarDocumento(p.chave);
}

void TFVendas2::CartadecancelamentoeletrnicaCCE1Click()
{
    sales::PedidoCTe p;
    if (editando() || !pedidoCTe(p)) return;
    sales::IEmissaoCTe* e = sales::EmissaoCTe();
    if (!e) {
        indisponivel();
        return;
    }
    if (e->CartaCorrecao(p, this)) recarregarDocumento(p.chave);
}

void TFVendas2::MostrarchaveCTE1Click()
{
    // [BDados] CTe: "Sim" when the installation issues its documents as CT-e.
    if (config::Instalacao().CTe != u"Sim") {
        ui::ShowMessage(QStringLiteral("CTe não configurado."));
        return;
    }
    sales::PedidoCTe p;
    if (!pedidoCTe(p)) return;
    if (sales::IEmissaoCTe* e = sales::EmissaoCTe()) e->MostrarChave(p, this);
    else indisponivel();
}

void TFVendas2::CTEreferenciado1Click()
{
    sales::PedidoCTe p;
    if (!pedidoCTe(p)) return;
    const std::optional<QString> texto = ui::InputBox(QStringLiteral("CTe referenciado"), QStringLiteral("Chave CTe"));
    // An empty answer keeps the stored key: it cannot be cleared here.
    if (!texto || texto->isEmpty()) return;
    const QString chave = texto->left(44);
    sales::IEmissaoCTe* e = sales::EmissaoCTe();
    if (!e) {
        indisponivel();
        return;
    }
    // A mistyped key would make the document a complement of nothing.
    if (!e->ChaveCTeValida(chave)) {
        ui::ErroPadrao(QStringLiteral("Chave CTe inválida."));
        return;
    }
    if (!editando() && !BBAlterarClick()) return;
    TVendas.FieldByName(QStringLiteral("NFeReferenciada")).SetAsString(chave);
    BBGravarClick();
}

void TFVendas2::CTEdeconferncia1Click()
{
    sales::PedidoCTe p;
    if (!pedidoCTe(p)) return;
    if (sales::IEmissaoCTe* e = sales::EmissaoCTe()) e->Conferencia(p, this);
    else indisponivel();
}

void TFVendas2::ReciboFrete1Click()
{
    sales::PedidoCTe p;
    if (!pedidoCTe(p)) return;
    if (sales::IEmissaoCTe* e = sales::EmissaoCTe()) e->ReciboFrete(p, m_logoComprovante);
    else indisponivel();
}

void TFVendas2::indisponivel() { ui::ShowMessage(comandos::MensagemIndisponivel); }

void TFVendas2::ExportarConhecimentoClick()
{
    gerarArquivoFrete(sales::ArquivosFreteInstalados().GerenciadoraRisco);
}

void TFVendas2::SBCartaClick() { gerarArquivoFrete(sales::ArquivosFreteInstalados().BarreiraDigital); }

void TFVendas2::gerarArquivoFrete(const sales::ArquivoFrete& gerar)
{
    if (!gerar) {
        indisponivel();
        return;
    }
    if (!TVendas.Active() || TVendas.IsEmpty()) return;
    // The files describe the stored document: what is being typed is not in them yet.
    if (editando() || TNFVenda.state() != db::State::Browse) {
        ui::ShowMessage(QStringLiteral("Grave o conhecimento antes de gerar o arquivo."));
        return;
    }
    sales::DocumentoExportacao d;
    if (!ui::ExecutarAcao([&] {
        d = sales::LerDocumentoExportacao(m_banco, TVendas, TNFVenda, TEstoque);
    })) return;
    gerar(d, this);
}

QString TFVendas2::mensagemEmpresa()
{
    db::sql::Statement st = db::sql::exec(m_banco, QStringLiteral("SELECT Mensagem FROM Cad_Empresa"));
    return st->next() ? st->value(0).toString() : QString();
}

void TFVendas2::editarLinhaServico()
{
    // The service row's boxes (operation, weight, values, volumes) are typed
    // with the document; the posting stores them.
    if (!TEstoque.Active() || TEstoque.state() != db::State::Browse) return;
    if (TEstoque.IsEmpty())
        TEstoque.Insert();
    else
        TEstoque.Edit();
    m_dsEstoque->Atualizar();
}

void TFVendas2::cancelarLinhaServico()
{
    if (TEstoque.Active() && TEstoque.state() != db::State::Browse) TEstoque.Cancel();
    m_dsEstoque->Atualizar();
}

void TFVendas2::BBIncluirClick()
{
    if (editando()) return;
    m_eEmissao->setFocus();
    habilitarNavegacao(false);
    m_dbgNotas->setEnabled(true);
    ui::ExecutarAcao([&] {
        TVendas.Insert();
        aplicarFechamento();
        // The key is taken from the counter when the document is first posted.
        TVendas.FieldByName(QStringLiteral("ER")).SetAsString(QStringLiteral("F"));
        TVendas.FieldByName(QStringLiteral("Devolucao")).SetAsString(QStringLiteral("F"));
        TVendas.FieldByName(QStringLiteral("Cotacao")).SetAsString(QStringLiteral("F"));
        TVendas.FieldByName(QStringLiteral("ValorDesconto")).SetAsCurrency(Currency());
        TVendas.FieldByName(QStringLiteral("Desconto")).SetAsString(QStringLiteral("F"));
        TVendas.FieldByName(QStringLiteral("Observacoes")).SetAsString(mensagemEmpresa());
        editarLinhaServico();
    });
    m_dsVendas->Atualizar();
    TotalizarVenda();
}

bool TFVendas2::BBAlterarClick()
{
    if (editando() || !TVendas.Active() || TVendas.IsEmpty()) return false;
    const QDateTime emissao = TVendas.FieldByName(QStringLiteral("Emissao")).AsDateTime();
    if (!direitos::Tem(Direito::Cancelar) && !m_eEmissao->text().trimmed().isEmpty() && emissao.isValid()
        && emissao.date() < QDate::currentDate()) {
        ui::ShowMessage(direitos::MensagemSemPermissao);
        return false;
    }
    const QString chave = TVendas.FieldByName(QStringLiteral("Chave")).AsString();
    try {
        TVendas.Edit();
        editarLinhaServico();
    } catch (const ErroComMensagem& e) {
        // The edit begun is given up, so the window stays browsing, and
        // shows what is stored now (another workstation may have deleted
        // the document or one of its rows).
        if (editando()) TVendas.Cancel();
        ui::ErroPadrao(e.mensagem());
        releitura(chave);
        return false;
    }
    m_emissaoAlterada = m_destinatarioAlterado = false;
    habilitarNavegacao(false);
    // The edit read the stored row: a CT-e authorised or sent meanwhile
    // closes its boxes now.
    aplicarFechamento();
    m_dbgNotas->setEnabled(true);
    filtrarCidades();
    m_dsVendas->Atualizar();
    return true;
}

bool TFVendas2::BBGravarClick()
{
    if (!editando()) return false;
    bool ok = false;
    m_avisos.clear();
    const QString chave = TVendas.FieldByName(QStringLiteral("Chave")).AsString();
    try {
        ok = sales::GravarDocumento(m_banco, TVendas, RegrasDeLancamento);
    } catch (const db::Stale& e) {
        m_avisos.clear();
        ui::ErroPadrao(e.mensagem());
        releitura(chave);
        return false;
    } catch (const ErroComMensagem& e) {
        // The warnings gathered for a save that did not happen are dropped;
        // a number already used is told plainly, not as an error.
        m_avisos.clear();
        if (e.mensagem() == sales::MensagemDocumentoUtilizado)
            ui::ShowMessage(e.mensagem());
        else
            ui::ErroPadrao(e.mensagem());
        return false;
    }
    if (!ok) {
        m_avisos.clear();
        return false;
    }
    TEstoque.Refresh();
    TCAReceber.Refresh();
    mostrarAvisos();
    cancelarLinhaServico();
    m_chaveInserida.clear();
    m_emissaoAlterada = m_destinatarioAlterado = false;
    desfiltrarCidades();
    habilitarNavegacao(true);
    m_dsVendas->Atualizar();
    AfterScroll();
    TotalizarVenda();
    return true;
}

void TFVendas2::releitura(const QString& chave)
{
    ui::ExecutarAcao([&] {
        cancelarLinhaServico();
        if (editando()) TVendas.Cancel();
        TVendas.Refresh();
        if (!chave.isEmpty() && !TVendas.Locate(QStringLiteral("Chave"), chave)) TVendas.Last();
        TEstoque.Refresh();
        TCAReceber.Refresh();
    });
    m_emissaoAlterada = m_destinatarioAlterado = false;
    desfiltrarCidades();
    habilitarNavegacao(true);
    m_dsVendas->Atualizar();
    m_dsEstoque->Atualizar();
    AfterScroll();
    TotalizarVenda();
}

Currency TFVendas2::baseMostrada()
{
    return sales::CalcularFrete(
               sales::EntradaDe(TVendas, &TEstoque, [this](const QString& chave) { return fValorGravado(chave); }))
        .base;
}

void TFVendas2::BBCancelarClick()
{
    if (!editando()) return;
    const QString chave = TVendas.FieldByName(QStringLiteral("Chave")).AsString();
    m_emissaoAlterada = m_destinatarioAlterado = false;
    cancelarLinhaServico();
    TVendas.Cancel();
    // Only the new document that this window already wrote (the NF-e grid
    // posts it) goes, and only while nothing else hangs on it.
    if (!chave.isEmpty() && chave == m_chaveInserida) {
        ui::ExecutarAcao([&] {
            if (sales::ExcluirSemMovimento(m_banco, chave)) TVendas.Refresh();
        });
    }
    m_chaveInserida.clear();
    desfiltrarCidades();
    habilitarNavegacao(true);
    m_dsVendas->Atualizar();
    AfterScroll();
    TotalizarVenda();
}

void TFVendas2::EEmissaoExit()
{
    if (!editando()) return;
    db::Field& f = TVendas.FieldByName(QStringLiteral("Emissao"));
    if (f.IsNull()) f.SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    m_dsVendas->Atualizar();
}

bool TFVendas2::EDocumentoExit()
{
    if (!editando()) return true;
    db::Field& doc = TVendas.FieldByName(QStringLiteral("Documento"));
    const QString chave = TVendas.FieldByName(QStringLiteral("Chave")).AsString();
    if (doc.AsString().isEmpty() && !perfil::Ativo(47)) doc.SetAsString(chave);
    bool livre = true;
    if (!ui::ExecutarAcao([&] {
        livre = doc.AsString().isEmpty() || !sales::DocumentoJaUtilizado(m_banco, doc.AsString(), chave,
                                                                 TVendas.FieldByName(QStringLiteral("ContigenciaNFe")).AsString() == u"T");
    })) return false;
    m_dsVendas->Atualizar();
    if (livre) return true;
    ui::ShowMessage(sales::MensagemDocumentoUtilizado);
    if (perfil::Ativo(3)) {
        BBCancelarClick();
    } else if (m_eDocumento->isEnabled()) {
        m_eDocumento->setFocus();
    }
    return false;
}

bool TFVendas2::DBGNotasEnter()
{
    if (!editando()) return true;
    const bool novo = TVendas.state() == db::State::Insert;
    if (!BBGravarClick()) return false;
    if (novo) m_chaveInserida = TVendas.FieldByName(QStringLiteral("Chave")).AsString();
    return true;
}

void TFVendas2::DBGNotasExit()
{
    // An edit begun meanwhile read the document again and posts it itself.
    if (editando() || !TVendas.Active() || TVendas.IsEmpty()) return;
    const QString chave = TVendas.FieldByName(QStringLiteral("Chave")).AsString();
    if (chave.isEmpty()) return;
    // Each row written posted the document with it: leaving the grid posts
    // only the row still being typed, then shows what was stored.
    gravarNota();
    if (m_notasGravadas) atualizarDocumento(chave);
}

bool TFVendas2::gravarNota()
{
    if (!TNFVenda.Active() || TNFVenda.state() == db::State::Browse) return false;
    if (!m_dbgNotas->ConfirmarEdicao()) return false;   // the cell refused: the clerk stays on it
    // A row added and never typed into is no row; one opened and left as
    // it was has nothing to write.
    if (!TNFVenda.Modified()) {
        TNFVenda.Cancel();
        m_modeloNotas->recarregar();
        return false;
    }
    const QString chave = TVendas.FieldByName(QStringLiteral("Chave")).AsString();
    try {
        if (TNFVenda.Post()) return true;
    } catch (const db::Stale& e) {
        ui::ErroPadrao(e.mensagem());
        releitura(chave);
        return false;
    } catch (const ErroComMensagem& e) {
        // Told once; the row the document does not take is given up and the
        // grid shows the rows as stored, not a row that would be refused
        // again at every move.
        ui::ErroPadrao(e.mensagem());
    }
    if (TNFVenda.state() != db::State::Browse) TNFVenda.Cancel();
    atualizarDocumento(chave);
    return false;
}

void TFVendas2::atualizarDocumento(const QString& chave)
{
    m_notasGravadas = false;
    try {
        // Only the document's own row is read again (its edit reads the
        // stored row, given up at once); the list around it is unchanged.
        if (TVendas.FieldByName(QStringLiteral("Chave")).AsString() == chave && TVendas.state() == db::State::Browse) {
            TVendas.Edit();
            TVendas.Cancel();
        } else {
            TVendas.Refresh();
            if (!TVendas.Locate(QStringLiteral("Chave"), chave)) TVendas.Last();
        }
        TEstoque.Refresh();
        TCAReceber.Refresh();
        mostrarAvisos();
    } catch (const db::Stale& e) {
        m_avisos.clear();
        ui::ErroPadrao(e.mensagem());
        releitura(chave);
        return;
    } catch (const ErroComMensagem& e) {
        m_avisos.clear();
        ui::ErroPadrao(e.mensagem());
    }
    m_dsVendas->Atualizar();
    m_dsEstoque->Atualizar();
    AfterScroll();
    TotalizarVenda();
}

QString TFVendas2::recusaDoCTe()
{
    if (!TVendas.Active() || TVendas.IsEmpty() || TVendas.state() == db::State::Insert) return {};
    return sales::RecusaConhecimentoFechado(TVendas.FieldByName(QStringLiteral("Impresso")).AsString(),
                                            TVendas.FieldByName(QStringLiteral("Selo")).AsString());
}

QString TFVendas2::recusaDoDocumento()
{
    if (const QString fechado = recusaDoCTe(); !fechado.isEmpty()) return fechado;
    if (!TVendas.Active() || TVendas.IsEmpty() || TVendas.state() == db::State::Insert) return {};
    const QDateTime emissao = TVendas.FieldByName(QStringLiteral("Emissao")).AsDateTime();
    if (emissao.isValid() && !sales::PodeAlterarConhecimento(emissao.date())) return direitos::MensagemSemPermissao;
    return {};
}

bool TFVendas2::guardadoNoFechamento(ui::ControleDados& c) const
{
    if (c.Fonte() == m_dsVendas.get()) return sales::ColunaDoConhecimentoFechado(QStringLiteral("Vendas"), c.NomeCampo());
    if (c.Fonte() == m_dsEstoque.get()) return sales::ColunaDoConhecimentoFechado(QStringLiteral("Estoque"), c.NomeCampo());
    return false;
}

void TFVendas2::aplicarFechamento()
{
    const bool temDocumento = TVendas.Active() && !TVendas.IsEmpty();
    const bool ativo = temDocumento && TVendas.FieldByName(QStringLiteral("Cancelado")).IsNull();
    const bool aberto = recusaDoDocumento().isEmpty();
    const bool fechado = !recusaDoCTe().isEmpty();
    const QDateTime emissao = temDocumento ? TVendas.FieldByName(QStringLiteral("Emissao")).AsDateTime() : QDateTime();
    const bool comDireito = !emissao.isValid() || TVendas.state() == db::State::Insert
        || sales::PodeAlterarConhecimento(emissao.date());
    m_dbgNotas->setEnabled(ativo);
    m_dbgNotas->setEditTriggers(ativo && aberto ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                                      | QAbstractItemView::EditKeyPressed
                                                : QAbstractItemView::NoEditTriggers);
    // The instalments of a closed document take only their slip mark and
    // cheque (its slips are printed after the CT-e).
    const bool parcelasEditaveis = !ativo || comDireito;   // a grid disabled takes nothing anyway
    for (const char* nome : {"Tipo", "Dias", "Vencimento", "Valor"})
        if (db::Field* f = TCAReceber.FindField(QLatin1String(nome))) f->ReadOnly = fechado;
    if (m_dbgCAR) {
        m_dbgCAR->setEnabled(ativo);
        if (m_dbgCAR->Editavel() != parcelasEditaveis) m_dbgCAR->DefinirEditavel(parcelasEditaveis);
        else m_dbgCAR->viewport()->update();
    }
    // What a document whose CT-e was authorised or sent keeps (its parties,
    // amounts, dates, what its CT-e declares) is shown, not typed; its
    // observations and the other boxes still are.
    m_cabecalhoFechado = fechado;
    bool mudou = false;
    for (const auto& [w, c] : m_caixasDoFechamento) {
        mudou = mudou || c->SomenteLeitura != fechado;
        c->SomenteLeitura = fechado;
    }
    if (mudou) {
        m_dsVendas->Atualizar();
        m_dsEstoque->Atualizar();
    }
    mostrarCabecalhoFechado();
}

void TFVendas2::mostrarCabecalhoFechado()
{
    // Greyed while closed; otherwise as the box itself shows (enabled over
    // an open dataset). Run again whenever the boxes are read again, since
    // a list or a check box enables itself as it reads its field.
    for (const auto& [w, c] : m_caixasDoFechamento) {
        const bool habilitado = !m_cabecalhoFechado && c->Campo() != nullptr;
        if (w->isEnabled() != habilitado) w->setEnabled(habilitado);
    }
}

void TFVendas2::SBLocalizarClick()
{
    static const struct { ModoBusca modo; const char* legenda; const char* indice; } modos[] = {
        {ModoBusca::Emissao, "Localizar por: Emissão", "Emissao"},
        {ModoBusca::Documento, "Localizar por: Documento", "Documento"},
        {ModoBusca::NF, "Localizar por: NF", "Pedido"},
        {ModoBusca::Cliente, "Localizar por: Cliente", "Cliente"},
    };
    if (editando()) return;
    const int proximo = (int(m_modo) + 1) % 4;
    m_modo = modos[proximo].modo;
    m_buscaAberta = m_modo != ModoBusca::Emissao;
    m_sbLocalizar->setText(cap(modos[proximo].legenda));
    m_eLocCliente->setEnabled(m_buscaAberta);
    ui::ExecutarAcao([&] {
        TVendas.SetIndexFieldNames(QString::fromLatin1(modos[proximo].indice));
    });
}

void TFVendas2::ELocClienteChange(const QString& texto)
{
    if (m_modo == ModoBusca::NF || editando() || !TVendas.Active()) return;
    QVariant valor = texto;
    if (m_modo == ModoBusca::Emissao) {
        const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid()) return;
        valor = QDateTime(d, QTime(0, 0));
    }
    ui::ExecutarAcao([&] {
        if (TVendas.FindKey({valor})) TotalizarVenda();
    });
}

void TFVendas2::ELocClienteKeyEnter()
{
    if (m_modo != ModoBusca::NF || editando() || !TVendas.Active()) return;
    ui::ExecutarAcao([&] {
        const QString atual = TVendas.IsEmpty() ? QString() : TVendas.FieldByName(QStringLiteral("Pedido")).AsString();
        const auto chave = sales::ProximoPorNF(m_banco, atual, m_eLocCliente->text());
        if (!chave) {
            ui::ShowMessage(sales::MensagemSemCorrespondencia);
            return;
        }
        TVendas.Locate(QStringLiteral("Chave"), *chave);
        TotalizarVenda();
    });
}

void TFVendas2::ClientesClick()
{
    if (!editando()) return;
    const std::optional<ui::Escolha> cliente = comandos::Consultar(QStringLiteral("TFClientes"));
    if (!cliente || cliente->codigo.isEmpty()) return;
    const QString campo = FocoParte == Foco::Destinatario ? QStringLiteral("Cliente")
                        : FocoParte == Foco::Remetente    ? QStringLiteral("Remetente")
                                                          : QString();
    if (campo.isEmpty()) return;
    ui::ExecutarAcao([&] {
        TVendas.FieldByName(campo).SetAsString(cliente->codigo);
    });
    m_dsVendas->Atualizar();
}

void TFVendas2::BitBtn1Click()
{
    TFCFOP dialogo(m_banco, &TCFOP, this);
    dialogo.exec();
}

void TFVendas2::mostrarTotal(bool sempre)
{
    if (!TVendas.Active() || TVendas.IsEmpty()) {
        m_eTotal->clear();
        if (m_eTotalFrete) m_eTotalFrete->clear();
        return;
    }
    const sales::ResultadoFrete r = sales::CalcularFrete(
        sales::EntradaDe(TVendas, &TEstoque, [this](const QString& chave) { return fValorGravado(chave); }));
    if (m_eTotalFrete) m_eTotalFrete->setText(r.base.rounded(2).toPlainString(2).replace(u'.', u','));
    const db::Field& cancelado = TVendas.FieldByName(QStringLiteral("Cancelado"));
    QFont f = m_eTotal->font();
    if (!cancelado.IsNull()) {
        f.setPointSize(9);
        f.setBold(false);
        m_eTotal->setFont(f);
        m_eTotal->setAlignment(Qt::AlignCenter);
        m_eTotal->setText(QStringLiteral("Cancelado em ") + cancelado.AsDate().toString(QStringLiteral("dd/MM/yyyy")));
        return;
    }
    f.setPointSize(14);
    f.setBold(true);
    m_eTotal->setFont(f);
    m_eTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_eTotal->setText(sales::TextoTotalFatura(r, TVendas.FieldByName(QStringLiteral("ICMSubstValor")).AsCurrency(),
                                              TVendas.FieldByName(QStringLiteral("Devolucao")).AsString() == u"T",
                                              TVendas.FieldByName(QStringLiteral("UF")).AsString() == u"T", sempre));
}

void TFVendas2::TotalizarVenda() { mostrarTotal(false); }

Currency TFVendas2::fValorGravado(const QString& chave)
{
    auto it = m_fValorGravado.constFind(chave);
    if (it != m_fValorGravado.cend()) return *it;
    // Read with another document of the same pass: it counts from now as
    // read for this one.
    if (auto e = m_fValorEmprestado.find(chave); e != m_fValorEmprestado.end()) {
        const Currency v = *e;
        m_fValorEmprestado.erase(e);
        return *m_fValorGravado.insert(chave, v);
    }
    // The list is calculated again row after row: the documents it read
    // before are read again with this one, in a few statements, not one
    // statement a row.
    QStringList chaves{chave};
    if (m_fValorARelerContem.contains(chave)) {
        chaves << m_fValorAReler;
        m_fValorAReler.clear();
        m_fValorARelerContem.clear();
    }
    const QHash<QString, Currency> lidos = sales::LerFValorGravado(m_banco, chaves);
    // The others' values serve only the rows calculated in this same pass
    // (a page of the list read, the grid filled): a pass that reaches one
    // of them later, after the clerk's next step (a grid scrolled further
    // down, then a click), must read it as it is stored then, another
    // workstation may have changed it meanwhile.
    for (auto l = lidos.cbegin(); l != lidos.cend(); ++l)
        if (l.key() != chave && !m_fValorGravado.contains(l.key())) m_fValorEmprestado.insert(l.key(), l.value());
    if (lidos.size() > 1) QTimer::singleShot(0, this, [this] { m_fValorEmprestado.clear(); });
    return *m_fValorGravado.insert(chave, lidos.value(chave));
}

void TFVendas2::esquecerFValores()
{
    // The documents last read stand for the rows the list calculates next
    // (one change often empties it twice before it is read again).
    if (m_fValorGravado.isEmpty() && m_fValorEmprestado.isEmpty()) return;
    m_fValorAReler = m_fValorGravado.keys() + m_fValorEmprestado.keys();
    m_fValorARelerContem = QSet<QString>(m_fValorAReler.cbegin(), m_fValorAReler.cend());
    m_fValorGravado.clear();
    m_fValorEmprestado.clear();
}

void TFVendas2::excluirParcela()
{
    // Ctrl+Delete in the instalment grid, as in the platform's grids.
    if (!TCAReceber.Active() || TCAReceber.IsEmpty() || TCAReceber.state() != db::State::Browse) return;
    // An instalment of a closed document is not deleted.
    if (const QString recusa = recusaDoDocumento(); !recusa.isEmpty()) {
        ui::ShowMessage(recusa);
        return;
    }
    if (!ui::Confirmar(QStringLiteral("Excluir registro?"))) return;
    ui::ExecutarAcao([&] {
        TCAReceber.Delete();
    });
}

void TFVendas2::excluirNota()
{
    // Ctrl+Delete in the NF-e grid, as in the platform's grids: the row
    // under the cursor, after the question. What is being typed on it is
    // given up first (a new row so typed is only dropped).
    if (!TNFVenda.Active()) return;
    if (TNFVenda.state() != db::State::Browse) {
        const bool nova = TNFVenda.state() == db::State::Insert;
        m_dbgNotas->DescartarEdicao();
        TNFVenda.Cancel();
        m_modeloNotas->recarregar();
        if (nova) return;
    }
    if (TNFVenda.IsEmpty()) return;
    const int linha = m_dbgNotas->currentIndex().row();
    if (linha < 0 || linha >= m_dbgNotas->Modelo()->linhasGravadas()) return;
    if (const QString recusa = recusaDoDocumento(); !recusa.isEmpty()) {
        ui::ShowMessage(recusa);
        return;
    }
    if (!ui::Confirmar(QStringLiteral("Excluir registro?"))) return;
    const QString chave = TVendas.FieldByName(QStringLiteral("Chave")).AsString();
    ui::ExecutarAcao([&] {
        if (m_dbgNotas->Modelo()->irPara(linha)) TNFVenda.Delete();
    }, [&] { releitura(chave); });
    // The document as the deletion posted it (or as stored after a refusal).
    atualizarDocumento(chave);
}

void TFVendas2::AfterScroll()
{
    if (editando()) return;
    // Moving away ends the new document's grace: it is a posted document now.
    if (!m_chaveInserida.isEmpty() && TVendas.FieldByName(QStringLiteral("Chave")).AsString() != m_chaveInserida)
        m_chaveInserida.clear();
    const bool ativo = TVendas.Active() && !TVendas.IsEmpty() && TVendas.FieldByName(QStringLiteral("Cancelado")).IsNull();
    aplicarFechamento();
    m_bAlterar->setEnabled(ativo && m_bIncluir->isEnabled());
    m_sbCancelamento->setToolTip(ativo || TVendas.IsEmpty() ? QStringLiteral("Cancelar venda")
                                                            : QStringLiteral("Estornar cancelamento"));
    if (TCAReceber.Active() && !TCAReceber.IsEmpty()) TCAReceber.First();
    if (TCFOP.Active() && !TVendas.IsEmpty())
        TCFOP.Locate(QStringLiteral("Chave"), TVendas.FieldByName(QStringLiteral("CFOP")).AsString());
    mostrarTotal(!ativo);
}

void TFVendas2::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_ajustada) return;
    m_ajustada = true;
    // As an MDI child: the main window's client height less 69, 1013 wide, at 4, 4.
    QWidget* quadro = parentWidget();
    QMdiArea* area = nullptr;
    for (QWidget* w = quadro; w && !area; w = w->parentWidget()) area = qobject_cast<QMdiArea*>(w);
    if (area && quadro) quadro->setGeometry(4, 4, 1013, std::max(500, area->viewport()->height() - 69));
}

void TFVendas2::closeEvent(QCloseEvent* e)
{
    if (editando()) {
        ui::ShowMessage(sales::MensagemFecharEditando);
        e->ignore();
        return;
    }
    e->accept();
}

bool TFVendas2::eventFilter(QObject* o, QEvent* e)
{
    const QString nome = o->objectName();
    if (e->type() == QEvent::FocusIn) {
        if (nome == u"DBECodCliente" || nome == u"DBLCBCliente")
            FocoParte = Foco::Destinatario;
        else if (nome == u"DBECodRemetente" || nome == u"DBLCBRemetente")
            FocoParte = Foco::Remetente;
        else if (o != m_dbgNotas)
            FocoParte = Foco::Nenhum;
        if (nome == u"DBEAdValorem")
            taxaAerea(QStringLiteral("AdValorem"));
        else if (nome == u"DBEDespacho")
            taxaAerea(QStringLiteral("Despacho"));
        if (o == m_dbgNotas && !DBGNotasEnter()) {
            QMetaObject::invokeMethod(m_eEmissao, [this] { m_eEmissao->setFocus(); }, Qt::QueuedConnection);
        }
    } else if (e->type() == QEvent::FocusOut) {
        if (nome == u"DBEDocumento" || nome == u"DBEManifesto") {
            if (!EDocumentoExit()) return false;
        } else if (nome == u"DBEEmissao" || nome == u"DBETpRecebimento" || nome.startsWith(u"DBECod")) {
            EEmissaoExit();
        }
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == m_dbgCAR || o == m_dbgNotas) {
            if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::ControlModifier) {
                if (o == m_dbgCAR) excluirParcela();
                else excluirNota();
                return true;
            }
            if (o == m_dbgCAR) return QWidget::eventFilter(o, e);
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && o != m_dbgNotas) {
            if (auto* c = qobject_cast<QComboBox*>(o); c && c->view()->isVisible()) return false;
            focusNextChild();
            return true;
        }
        if (o != m_dbgNotas) QMetaObject::invokeMethod(this, [this] { mostrarTotal(true); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(o, e);
}

namespace sales {

void RegistrarJanelas()
{
    comandos::RegistrarJanelaUnica(QStringLiteral("TFVendas2"), []() -> QWidget* {
        DeclararTabelas();
        return new TFVendas2(bd::Bancos().Database1);
    });
    comandos::RegistrarJanela(QStringLiteral("TFCFOP"), []() -> QWidget* {
        DeclararTabelas();
        // Opened from elsewhere (the warehouse entry) the dialog keeps a
        // dataset of its own.
        return new TFCFOP(bd::Bancos().Database1, nullptr);
    });
    RegistrarRelatorios();
    RegistrarVendaBalcao();
    RegistrarPendencias();
}

}
