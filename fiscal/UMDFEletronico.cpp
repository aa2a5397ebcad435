/*
 * Shows and edits electronic manifests in one dialog: the header, its documents, its route, and
 * the commands that act on them. The header dataset is the master, and the document, route and
 * municipality tables follow its MDfe or UF field. The datasets are opened first, then the data
 * sources are made over them, and the controls are bound last; the destructor takes them down in
 * the reverse direction. Editing rules sit in dataset callbacks, which show a message and throw
 * db::Abort to stop the operation.
 */
#include "fiscal/UMDFEletronico.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "fiscal/ErroFiscal.h"
#include "fiscal/MDFe.h"
#include "fiscal/UMDFeVendas.h"
#include "fiscal/XmlMDFe.h"
#include "platform/ui/Mensagens.h"
#include "registrations/TabelasICMS.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace fiscal {

namespace {
// The table name depends on the configured database type; both municipality datasets of the window
// are opened under it.
QString municipiosMDFe() { return bd::NomeTabela(QStringLiteral("MunicipiosIBGE"), bd::Bancos().tipo); }
}

// TMunicipiosIBGE and TCidadesLookup read the same table on purpose. The first is narrowed to the
// header's UF to feed the city list; the second stays whole, so that the CidadeIBGE lookup finds
// the city of a header row of another state as well.
TFMDFEletronico::TFMDFEletronico(db::Database& banco, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      TMDFeCabecalho(banco), TMDFeDetalhe(banco, QStringLiteral("MDFeDetalhe")),
      TMDFePercurso(banco, QStringLiteral("MDFePercurso")), TMunicipiosIBGE(banco, municipiosMDFe()),
      TCidadesLookup(banco, municipiosMDFe()), TClientes(banco, QStringLiteral("Cad_Clientes")), m_banco(banco)
{
    setObjectName(QStringLiteral("FMDFEletronico"));
    setWindowTitle(QStringLiteral("MDF Eletrônico"));
    setModal(true);
    setGeometry(4, 4, 556, 625);
    // The order is fixed: the sources point at these datasets, and montarTela uses both the
    // sources and the tables.
    montarDatasets();
    m_fonte = std::make_unique<ui::FonteDados>(&TMDFeCabecalho, false);
    m_fonteDetalhe = std::make_unique<ui::FonteDados>(&TMDFeDetalhe, false);
    montarTela();
    move(4, 4);
}

// Left to the QWidget base destructor, the controls would be destroyed only after the source and
// dataset members they are bound to.
TFMDFEletronico::~TFMDFEletronico()
{
    // The controls go before their sources; closing the window closes the tables.
    const auto filhos = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Only direct children are in the list, since deleting a widget deletes its own children too;
    // a list with the nested ones would delete them twice.
    qDeleteAll(filhos);
    m_fonteDetalhe.reset();
    m_fonte.reset();
    TMDFeDetalhe.Close();
    TMDFePercurso.Close();
    TMunicipiosIBGE.Close();
    TMDFeCabecalho.Close();
}

// Lookup tables come before the datasets that add fields over them, and the header is opened
// before the tables that have it as master.
void TFMDFEletronico::montarDatasets()
{
    using FT = db::FieldType;
    TCidadesLookup.SetIndexFieldNames(QStringLiteral("IBGECidade"));
    TCidadesLookup.Open();
    TClientes.Open();
    // Ordered by MDfe, so the Last() in excluir lands on the highest MDfe.
    TMDFeCabecalho.SetIndexFieldNames(QStringLiteral("MDfe"));
    TMDFeCabecalho.AddLookupField(QStringLiteral("CidadeIBGE"), FT::Text, QStringLiteral("IBGECidade"), TCidadesLookup,
                                  QStringLiteral("IBGECidade"), QStringLiteral("Cidade"));
    // The number is taken at once, in its own transaction: a cancelled
    // insert leaves a gap, and two workstations never share a number.
    TMDFeCabecalho.AfterInsert = [this](db::Dataset& ds) {
        try {
            ds.FieldByName(QStringLiteral("Documento")).SetAsString(NumerarMDFe(m_banco));
        } catch (const ErroComMensagem& e) {
            // Told, and the insert is given up silently (no second dialog).
            ui::ShowMessage(e.mensagem());
            throw db::Abort{};
        }
    };
    // A closed, cancelled or sent manifest is shown, never typed into.
    TMDFeCabecalho.BeforeEdit = [](db::Dataset& ds) {
        // The first refusal found is the one shown: closed or cancelled is tested before sent. An
        // empty text lets the edit go on.
        QString recusa = RecusaManifestoFechado(ds.FieldByName(QStringLiteral("Encerrado")).AsString(),
                                                ds.FieldByName(QStringLiteral("Cancelado")).AsString());
        if (recusa.isEmpty()) recusa = RecusaManifestoEnviado(ds.FieldByName(QStringLiteral("Enviado")).AsString());
        if (recusa.isEmpty()) return;
        ui::ShowMessage(recusa);
        throw db::Abort{};
    };
    TMDFeCabecalho.Open();

    // UF leads the index because it is the field of the master link; within a state the cities
    // then come in order of Cidade.
    TMunicipiosIBGE.SetIndexFieldNames(QStringLiteral("UF;Cidade"));
    TMunicipiosIBGE.SetMaster(&TMDFeCabecalho, {{QStringLiteral("UF"), QStringLiteral("UF")}});
    TMunicipiosIBGE.Open();

    TMDFeDetalhe.SetIndexFieldNames(QStringLiteral("MDFe;Chave"));
    // These texts are looked up in Cad_Clientes through the row's Cliente; Nome is the one
    // DBGDocumentos shows as "Cliente".
    for (const char* c : {"Nome", "UF", "Cidade", "IBGECidade", "CEP"})
        TMDFeDetalhe.AddLookupField(QLatin1String(c), FT::Text, QStringLiteral("Cliente"), TClientes,
                                    QStringLiteral("Cliente"), QLatin1String(c));
    // The pair is header field, then detail field; the two tables spell the name differently, MDfe
    // and MDFe.
    TMDFeDetalhe.SetMaster(&TMDFeCabecalho, {{QStringLiteral("MDfe"), QStringLiteral("MDFe")}});
    // The documents a manifest was sent or authorised with stay its own.
    TMDFeDetalhe.SetParent(PaiDoManifesto(m_banco));
    TMDFeDetalhe.Open();

    TMDFePercurso.SetIndexFieldNames(QStringLiteral("MDFe;Chave"));
    TMDFePercurso.SetMaster(&TMDFeCabecalho, {{QStringLiteral("MDfe"), QStringLiteral("MDFe")}});
    // Another workstation may have deleted, issued or closed the manifest.
    TMDFePercurso.SetParent(PaiDoManifesto(m_banco));
    // The state is checked when the row is posted, whatever way it was entered; Abort stops the
    // post after the message.
    TMDFePercurso.BeforePost = [](db::Dataset& ds) {
        if (!registrations::UFValida(ds.FieldByName(QStringLiteral("UF")).AsString())) {
            ui::ShowMessage(registrations::MensagemUFInvalida);
            throw db::Abort{};
        }
    };
    TMDFePercurso.Open();
}

namespace {

QToolButton* botaoMDFe(QWidget* pai, const char* nome, const QString& dica, QStyle::StandardPixmap icone)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setToolTip(dica);
    b->setIcon(pai->style()->standardIcon(icone));
    b->setFixedSize(26, 24);
    // Without focus, the buttons are skipped when Enter walks through the fields, and a click
    // leaves the focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}

// Searches the edits that montarTela recorded, ignoring case. The result is null for a field
// without a DBEdit, such as UF and IBGECidade, which are combo boxes; callers must allow for that.
ui::DBEdit* TFMDFEletronico::Edit(const QString& campo) const
{
    for (ui::DBEdit* e : m_edits)
        if (e->NomeCampo().compare(campo, Qt::CaseInsensitive) == 0) return e;
    return nullptr;
}

void TFMDFEletronico::montarTela()
{
    auto* geral = new QVBoxLayout(this);
    geral->setContentsMargins(4, 4, 4, 4);
    geral->setSpacing(4);
    ui::FonteDados* fonte = m_fonte.get();
    using N = ui::DBNavigator;

    auto* barra = new QHBoxLayout;
    barra->setSpacing(2);
    DBNavigator1 = new N(fonte, {N::Primeiro, N::Anterior, N::Proximo, N::Ultimo}, this);
    DBNavigator2 = new N(fonte, {N::Incluir}, this);
    DBNavigator3 = new N(fonte, {N::Excluir}, this);
    DBNavigator4 = new N(fonte, {N::Alterar}, this);
    DBNavigator5 = new N(fonte, {N::Gravar, N::Cancelar}, this);
    // Deleting goes through excluir(), which asks PodeExcluirMDFe and then the clerk before
    // anything is removed.
    DBNavigator3->Acao = [this](N::Botao) { excluir(); };
    for (N* n : {DBNavigator1, DBNavigator2, DBNavigator3, DBNavigator4, DBNavigator5}) {
        barra->addWidget(n);
        barra->addSpacing(6);
    }
    SBRegistrar = botaoMDFe(this, "SBRegistrar", QStringLiteral("Registrar MDFe"), QStyle::SP_DialogApplyButton);
    SBEncerrar = botaoMDFe(this, "SBEncerrar", QStringLiteral("Encerrar MDFe"), QStyle::SP_DialogCloseButton);
    SBCancelar = botaoMDFe(this, "SBCancelar", QStringLiteral("Cancelar MDFe"), QStyle::SP_DialogCancelButton);
    for (QToolButton* b : {SBRegistrar, SBEncerrar, SBCancelar}) barra->addWidget(b);
    connect(SBRegistrar, &QToolButton::clicked, this, [this] { SBRegistrarClick(); });
    connect(SBEncerrar, &QToolButton::clicked, this, [this] { SBEncerrarClick(); });
    connect(SBCancelar, &QToolButton::clicked, this, [this] { SBCancelarClick(); });
    barra->addStretch(1);
    geral->addLayout(barra);

    auto* grade = new QGridLayout;
    grade->setHorizontalSpacing(6);
    grade->setVerticalSpacing(1);
    // One form row takes two grid rows, the title above and the control below: linha 3 uses grid
    // rows 6 and 7. The event filter installed here is what gives the control its Enter key
    // behaviour.
    auto celula = [&](int linha, int coluna, const QString& titulo, QWidget* w, int colunas = 1) {
        grade->addWidget(new QLabel(titulo, this), linha * 2, coluna, 1, colunas);
        grade->addWidget(w, linha * 2 + 1, coluna, 1, colunas);
        w->installEventFilter(this);
    };
    // Each edit is added to m_edits, where Edit() looks for it, and is named "DBE" plus the field,
    // for example DBEPlacaPrincipal.
    auto edit = [&](const char* campo, bool somenteLeitura = false) {
        auto* e = new ui::DBEdit(fonte, QLatin1String(campo), this);
        e->setObjectName(QStringLiteral("DBE") + QLatin1String(campo));
        e->SomenteLeitura = somenteLeitura;
        if (somenteLeitura) e->setReadOnly(true);
        m_edits << e;
        return e;
    };
    ui::DBEdit* emissao = edit("DataHoraEmissao", true);
    // The date and time whole, not cut at its first digit.
    emissao->setMinimumWidth(emissao->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 12);
    celula(0, 0, QStringLiteral("Emissão"), emissao);
    celula(0, 1, QStringLiteral("Documento"), edit("Documento", true));
    celula(0, 2, QStringLiteral("Protocolo"), edit("Protocolo", true));
    auto* marcas = new QWidget(this);
    auto* lm = new QHBoxLayout(marcas);
    lm->setContentsMargins(0, 0, 0, 0);
    for (const auto& [campo, legenda] : {std::pair{"Encerrado", "Encerrado"}, std::pair{"Cancelado", "Cancelado"}}) {
        auto* c = new ui::DBCheckBox(fonte, QLatin1String(campo), QLatin1String(legenda), marcas);
        c->setObjectName(QStringLiteral("DBCB") + QLatin1String(campo));
        c->SomenteLeitura = true;
        // Mouse events pass through the box and it takes no focus, so the clerk sees the mark but
        // cannot toggle it.
        c->setAttribute(Qt::WA_TransparentForMouseEvents);
        c->setFocusPolicy(Qt::NoFocus);
        lm->addWidget(c);
    }
    // Grid row 1 is the control row of form row 0, so the boxes line up with the first edits and
    // have no title above them.
    grade->addWidget(marcas, 1, 3);
    celula(1, 0, QStringLiteral("Placa"), edit("PlacaPrincipal"));
    celula(1, 1, QStringLiteral("Tara"), edit("TaraPrincipal"));
    celula(1, 2, QStringLiteral("Condutor"), edit("Condutor"));
    celula(1, 3, QStringLiteral("CPF"), edit("CPF"));
    DBCBUF = new ui::DBComboBox(fonte, QStringLiteral("UF"), registrations::UFs(), ui::DBComboBox::Entrada::SoLista, this);
    DBCBUF->setObjectName(QStringLiteral("DBCBUF"));
    celula(2, 0, QStringLiteral("UF"), DBCBUF);
    // Stores IBGECidade and shows Cidade. The list comes from the dataset tied to the header's UF,
    // so it offers the cities of that state only.
    DBLCBCidade = new ui::DBLookupComboBox(fonte, QStringLiteral("IBGECidade"), &TMunicipiosIBGE,
                                           QStringLiteral("IBGECidade"), QStringLiteral("Cidade"), this);
    DBLCBCidade->setObjectName(QStringLiteral("DBLCBCidade"));
    celula(2, 1, QStringLiteral("Cidade"), DBLCBCidade, 3);
    celula(3, 0, QStringLiteral("Reboque(placa)"), edit("PlacaReboque"));
    celula(3, 1, QStringLiteral("Tara - reboque"), edit("TaraReboque"));
    celula(3, 2, QStringLiteral("Capacidade KG"), edit("CapacidadeKG"));
    celula(3, 3, QStringLiteral("Capacidade M3"), edit("CapacidadeM3"));
    celula(4, 0, QStringLiteral("Seguradora"), edit("Seguradora"));
    celula(4, 1, QStringLiteral("CNPJ"), edit("CNPJ"));
    celula(4, 2, QStringLiteral("Apólice"), edit("Apolice"));
    celula(4, 3, QStringLiteral("Averbação"), edit("Averbacao"));
    celula(5, 0, QStringLiteral("Fornecedor (pedagio)"), edit("PedagioFornecedor"));
    celula(5, 1, QStringLiteral("Pagante (pedagio)"), edit("PedagioPagamento"));
    celula(5, 2, QStringLiteral("Documento (pedagio)"), edit("PedagioComprovante"));
    auto* valor = edit("PedagioValor");
    celula(5, 3, QStringLiteral("Valor (pedagio)"), valor);
    for (int c = 0; c < 4; ++c) grade->setColumnStretch(c, 1);
    geral->addLayout(grade);

    auto* meio = new QHBoxLayout;
    DBGPercurso = new ui::GradeEdicao(TMDFePercurso, {{QStringLiteral("UF"), QStringLiteral("UF"), 50}}, this);
    DBGPercurso->setObjectName(QStringLiteral("DBGPercurso"));
    DBGPercurso->setItemDelegateForColumn(0, new ui::DelegadoLista(registrations::UFs(), DBGPercurso));
    // Typed text is normalised, so that " pe" becomes "PE" and matches the form of the state list.
    DBGPercurso->Modelo()->AoDigitar = [](const QString&, const QString& texto) { return texto.trimmed().toUpper(); };
    // A sent, issued, closed or cancelled manifest keeps its route as it was sent.
    DBGPercurso->Modelo()->PodeEditar = [this] {
        auto texto = [this](const char* c) { return TMDFeCabecalho.FieldByName(QLatin1String(c)).AsString(); };
        return TMDFeCabecalho.Active() && !TMDFeCabecalho.IsEmpty()
               && ManifestoAberto(texto("Encerrado"), texto("Cancelado"), texto("Protocolo"), texto("Enviado"));
    };
    DBGPercurso->setFixedWidth(100);
    meio->addWidget(DBGPercurso);
    DBGDocumentos = new ui::DBGrid(m_fonteDetalhe.get(),
                                   {{QStringLiteral("Documento"), QStringLiteral("Documento"), 80},
                                    {QStringLiteral("Emissao"), QStringLiteral("Emissão"), 110},
                                    {QStringLiteral("Nome"), QStringLiteral("Cliente"), 220}},
                                   this);
    DBGDocumentos->setObjectName(QStringLiteral("DBGDocumentos"));
    DBGDocumentos->horizontalHeader()->setStretchLastSection(true);
    meio->addWidget(DBGDocumentos, 1);
    geral->addLayout(meio, 3);

    // Shares the header's source with the edits above, so choosing a row here moves the whole
    // window to that manifest.
    DBGManifestos = new ui::DBGrid(fonte, {{QStringLiteral("Documento"), QStringLiteral("MDFe"), 100}}, this);
    DBGManifestos->setObjectName(QStringLiteral("DBGManifestos"));
    DBGManifestos->horizontalHeader()->setStretchLastSection(true);
    geral->addWidget(DBGManifestos, 2);

    AdicionarVendas1 = new QAction(QStringLiteral("Adicionar vendas"), this);
    AdicionarVendas1->setObjectName(QStringLiteral("AdicionarVendas1"));
    AdicionarVendas1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    AdicionarVendas1->setShortcutContext(Qt::WindowShortcut);
    addAction(AdicionarVendas1);
    // With this policy Qt builds the context menu from the window's own actions, so the addAction
    // above is what puts "Adicionar vendas" in it.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(AdicionarVendas1, &QAction::triggered, this, [this] { AdicionarVendasClick(); });

    // The lists follow the header as it moves or is typed.
    connect(fonte, &ui::FonteDados::atualizado, this, [this] {
        m_fonteDetalhe->Atualizar();
        DBGPercurso->Modelo()->recarregar();
    });
    // Comes after the connect, so that this first refresh can already reach the lists.
    fonte->Atualizar();
    m_fonteDetalhe->Atualizar();
}

// Enter, on the main keys or the keypad, moves to the next field. Returning true consumes the key,
// so neither the control nor the dialog's own Enter handling receives it; other events take the
// normal path.
bool TFMDFEletronico::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFMDFEletronico::excluir()
{
    if (!TMDFeCabecalho.Active() || TMDFeCabecalho.IsEmpty()) return;
    const qlonglong mdfe = TMDFeCabecalho.FieldByName(QStringLiteral("MDfe")).AsInteger();
    bool pode = false;
    // One text with two uses: the reason for the refusal when pode comes back false, the question
    // to confirm when it comes back true.
    const QString texto = PodeExcluirMDFe(m_banco, mdfe, &pode);
    if (!pode) {
        ui::ShowMessage(texto);
        return;
    }
    if (!ui::Confirmar(texto)) return;
    // Deletes by key through the database and not through the open dataset, which is why the
    // header table is closed and opened again before moving to its last row.
    ExcluirMDFe(m_banco, mdfe);
    TMDFeCabecalho.Close();
    TMDFeCabecalho.Open();
    TMDFeCabecalho.Last();
}

// The key is built from the manifest LerManifesto reads by its MDfe, so a row still being inserted
// is refused. Having no manifest at all gives the same ErroFiscal, not an empty key.
QString TFMDFEletronico::ChaveMDFe()
{
    if (!TMDFeCabecalho.Active() || TMDFeCabecalho.IsEmpty() || TMDFeCabecalho.state() == db::State::Insert)
        throw ErroFiscal(QStringLiteral("Grave o MDFe antes de montar a chave de acesso."));
    TMDFeDetalhe.First();
    const ManifestoMDFe m = LerManifesto(m_banco, TMDFeCabecalho.FieldByName(QStringLiteral("MDfe")).AsInteger());
    return ChaveDoManifesto(m, agora().date()).chave;
}

void TFMDFEletronico::AdicionarVendasClick()
{
    // A header in insert or edit is posted first, because the selector receives only the MDfe
    // value and needs a saved manifest behind it. A refused Post returns false, and so does an
    // action that fails, through the fallback argument; both end the command.
    const bool gravado = ui::ExecutarAcao([&] {
        if (TMDFeCabecalho.state() == db::State::Insert || TMDFeCabecalho.state() == db::State::Edit) {
            if (!TMDFeCabecalho.Post()) return false;
            m_fonte->Atualizar();
        }
        return true;
    }, false);
    if (!gravado) return;
    // Tested after the post, when a manifest that was just being inserted already counts as a row.
    if (TMDFeCabecalho.IsEmpty()) {
        ui::ShowMessage(QStringLiteral("Inclua um MDFe antes de adicionar vendas."));
        return;
    }
    TFMDFeVendas seletor(m_banco, TMDFeCabecalho.FieldByName(QStringLiteral("MDfe")).AsInteger(), this);
    // Runs each time the selector reports an addition, so the documents grid is brought up to date
    // from the table without closing the selector.
    seletor.AoAdicionar = [this] {
        TMDFeDetalhe.Refresh();
        m_fonteDetalhe->Atualizar();
    };
    // When set, AbrirSeletor takes the place of the modal exec(). The selector is a local object,
    // so the function must not keep it after returning.
    if (AbrirSeletor) AbrirSeletor(seletor);
    else seletor.exec();
}

void RegistrarMDFe()
{
    // The factory runs at each opening: the tables are declared first, because the constructor
    // opens them. The window is created without a parent, so whoever calls the factory has to
    // manage its lifetime.
    comandos::RegistrarJanela(QStringLiteral("TFMDFEletronico"), []() -> QWidget* {
        DeclararTabelasMDFe();
        return new TFMDFEletronico(bd::Bancos().Database1);
    });
}

}
