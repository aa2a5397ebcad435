/*
 * Builds the company form from the kCampos table and ties each control to a field of the dataset
 * it is given. The constructor creates the controls, reopens the dataset, fills the form through
 * carregar and then listens for changes to the dataset. A user's change travels the other way: the
 * control's signal calls definir, which opens an edit through editar and stores the value. The
 * flag m_carregando guards both directions, so a write does not refill the form and a refill does
 * not write. FecharEmpresa, run on closing, posts or cancels the pending edit and decides whether
 * the window may go.
 */
#include "core/UEmpresa.h"

#include "core/BancoDados.h"
#include "core/Comandos.h"
#include "core/Perfil.h"
#include "core/UDataModule1.h"
#include "platform/db/Query.h"
#include "platform/format/NumeroDigitado.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/OrdemTab.h"
#include "platform/ui/Mensagens.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QDialog>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace {

// Selects the control montar creates and how carregar fills it. The handlers for UF, Cidade and
// Marca write to fixed field names, so each of these kinds serves a single entry of kCampos.
enum class Tipo { Texto, Inteiro, Real, UF, Cidade, Marca };

// One row of the form. The name is both the dataset field and the key of m_controles and
// m_rotulos, so it must be unique. A coluna of 3 puts the field in the message grid below the
// columns.
struct Campo {
    const char* nome;
    const char* legenda;
    Tipo tipo;
    int coluna;     // column of the form (0..2)
};

// The edited fields, column by column, in tab order.
const Campo kCampos[] = {
    {"RazaoSocial", "Razão Social", Tipo::Texto, 0},
    {"Fantasia", "Fantasia", Tipo::Texto, 0},
    {"Sigla", "Sigla", Tipo::Texto, 0},
    {"Endereco", "Endereço", Tipo::Texto, 0},
    {"Bairro", "Bairro", Tipo::Texto, 0},
    {"UF", "UF", Tipo::UF, 0},
    {"IBGECidade", "Cidade", Tipo::Cidade, 0},
    {"CEP", "CEP", Tipo::Texto, 0},
    {"CGC", "CNPJ", Tipo::Texto, 0},
    {"Inscricao", "Inscrição estadual", Tipo::Texto, 0},
    {"InscricaoMunicipal", "Inscrição Municipal", Tipo::Texto, 0},
    {"InscricaoSubstituicao", "I. E. Substituição", Tipo::Texto, 0},
    {"Fone", "Fone", Tipo::Texto, 1},
    {"Fax", "Fax", Tipo::Texto, 1},
    {"Email", "Email", Tipo::Texto, 1},
    {"Simples", "Simples", Tipo::Marca, 1},
    {"IRPJ", "IRPJ", Tipo::Real, 1},
    {"CSLL", "CSLL", Tipo::Real, 1},
    {"INSS", "INSS", Tipo::Real, 1},
    {"CreditoCF", "Cr. ICMS CF", Tipo::Real, 1},
    {"LimiteDuplicata", "Min. dupl.", Tipo::Real, 1},
    {"PercentualMulta", "% Multa", Tipo::Real, 1},
    {"AtrasoClientes", "D. Atrs.", Tipo::Inteiro, 1},
    {"TaxaBoleto", "Boleto", Tipo::Real, 1},
    {"CTE", "NF", Tipo::Inteiro, 2},
    {"NFScan", "SCAN", Tipo::Inteiro, 2},
    {"Selo", "Selo", Tipo::Texto, 2},
    {"NFServico", "NFS", Tipo::Inteiro, 2},
    {"NumeroRecibo", "Recibo", Tipo::Inteiro, 2},
    {"NFEntrada", "NF (ent.)", Tipo::Inteiro, 2},
    {"SeloEntrada", "Selo (ent.)", Tipo::Texto, 2},
    {"CNAE", "CNAE", Tipo::Texto, 2},
    {"RNTCR", "RNTRC", Tipo::Texto, 2},
    {"Mensagem", "Mensagem do cupom", Tipo::Texto, 3},
    {"MensDuplicata1", "Mensagem para corpo da duplicata 01", Tipo::Texto, 3},
    {"MensDuplicata2", "Mensagem para corpo da duplicata 02", Tipo::Texto, 3},
    {"MensDuplicata3", "Mensagem para corpo da duplicata 03", Tipo::Texto, 3},
};

// The chosen text is stored in the row and also bound to the city query, so these codes must match
// the UF values in MunicipiosIBGE.
const QStringList kUFs = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                          "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// Rates are shown and validated with this locale whatever the system's own, so the decimal sign is
// a comma.
QLocale brasil() { return QLocale(QLocale::Portuguese, QLocale::Brazil); }

}

// The order matters: carregar looks up controls that montar creates, and the listener is added
// last, so the reopening and the counter copy below do not call back into the form.
TFEmpresa::TFEmpresa(db::Table& empresa, QWidget* parent) : QWidget(parent), m_empresa(empresa)
{
    setObjectName(QStringLiteral("FEmpresa"));
    setWindowTitle(QStringLiteral("Cadastro da empresa usuária"));
    resize(744, 442);
    montar();

    // A fresh read of the row.
    m_empresa.Close();
    m_empresa.SetIndexFieldNames(QStringLiteral("RazaoSocial"));
    m_empresa.Open();
    // Rows from before the freight document counter had its own field keep
    // numbering from the invoice counter.
    if (!m_empresa.IsEmpty() && m_empresa.FieldByName(QStringLiteral("CTE")).IsNull()
        && m_empresa.FieldByName(QStringLiteral("NF")).AsInteger() > 0) {
        // With CTE null and NF at 1500, CTE becomes 1500. The row is left in edit, so
        // FecharEmpresa posts the copy on closing even if the user types nothing.
        m_empresa.Edit();
        m_empresa.FieldByName(QStringLiteral("CTE")).SetValue(m_empresa.FieldByName(QStringLiteral("NF")).Value());
    }
    carregar();
    // The callback holds this window's pointer while the dataset is shared, so the destructor must
    // remove it by the number kept here.
    m_ouvinte = m_empresa.AddListener([this] { carregar(); });

    if (perfil::Ativo(427)) {
        auto* a = new QAction(QStringLiteral("Orvalis Taxas"), this);
        a->setObjectName(QStringLiteral("OrvalisTaxas1"));
        connect(a, &QAction::triggered, this, &TFEmpresa::OrvalisTaxasClick);
        addAction(a);
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    // Only the caption changes under this profile; the control still edits the INSS field.
    if (perfil::Ativo(50)) m_rotulos.value(QStringLiteral("INSS"))->setText(QStringLiteral("NF Serviço"));
}

TFEmpresa::~TFEmpresa()
{
    m_empresa.RemoveListener(m_ouvinte);
}

// Creates a label and a control for each entry of kCampos and connects the control to definir. The
// signals used here fire on user action only, not when carregar sets a value.
void TFEmpresa::montar()
{
    auto* tudo = new QVBoxLayout(this);
    tudo->setContentsMargins(6, 6, 6, 6);
    tudo->setSpacing(4);
    // The identity, the rates and the counters stand in columns of their
    // own, each read top to bottom; the printed messages take the whole
    // width below.
    auto* colunas = new QWidget(this);
    colunas->setObjectName(QStringLiteral("PColunas"));
    ui::LerPorColunas(colunas);
    auto* grade = new QGridLayout(colunas);
    grade->setContentsMargins(0, 0, 0, 0);
    auto* mensagens = new QGridLayout;
    for (QGridLayout* g : {grade, mensagens}) {
        g->setHorizontalSpacing(6);
        g->setVerticalSpacing(2);
    }
    tudo->addWidget(colunas);
    tudo->addLayout(mensagens);
    // Next free row of each column. Fone is the first entry with coluna 1, so it starts at row 0
    // beside Razão Social.
    int linha[4] = {0, 0, 0, 0};
    for (const Campo& c : kCampos) {
        const QString nome = QLatin1String(c.nome);
        auto* rotulo = new QLabel(QString::fromUtf8(c.legenda), this);
        rotulo->setObjectName(QStringLiteral("L") + nome);
        QWidget* w = nullptr;
        switch (c.tipo) {
        case Tipo::UF: {
            m_uf = new QComboBox(this);
            // The blank entry stands for a row with no state, and choosing it empties and disables
            // the city list.
            m_uf->addItem(QString());
            m_uf->addItems(kUFs);
            // The city list is rebuilt here explicitly, because definir holds off carregar while
            // it writes. The stored city code is left alone until a city is chosen.
            connect(m_uf, &QComboBox::activated, this, [this] {
                definir(QStringLiteral("UF"), m_uf->currentText());
                carregarCidades();
            });
            w = m_uf;
            break;
        }
        case Tipo::Cidade:
            m_cidade = new QComboBox(this);
            m_cidade->setMinimumWidth(160);
            connect(m_cidade, &QComboBox::activated, this, [this] {
                // The name goes with the code: documents print it and the
                // fiscal files send it.
                // Both read first: storing the code redraws the list.
                const QVariant codigo = m_cidade->currentData();
                const QString nome = m_cidade->currentText();
                definir(QStringLiteral("IBGECidade"), codigo);
                definir(QStringLiteral("Cidade"), nome);
            });
            w = m_cidade;
            break;
        case Tipo::Marca: {
            auto* cb = new QCheckBox(this);
            connect(cb, &QCheckBox::clicked, this,
                    [this](bool v) { definir(QStringLiteral("Simples"), v ? QStringLiteral("T") : QStringLiteral("F")); });
            w = cb;
            break;
        }
        default: {
            auto* e = new QLineEdit(this);
            const db::ColumnDef* def = db::Schema::find(QStringLiteral("Cad_Empresa"))
                                           ? db::Schema::find(QStringLiteral("Cad_Empresa"))->column(nome)
                                           : nullptr;
            // A line edit counts UTF-16 units, and a character outside the basic plane takes two.
            // For a column of 40 the edit therefore admits 80 units, while the validator is given
            // the limit of 40 characters.
            if (c.tipo == Tipo::Texto && def && def->size > 0) {
                // The column's length in characters of any plane.
                e->setMaxLength(2 * def->size);
                auto* v = new ui::ValidadorCaracteres(e);
                v->maximo = def->size;
                e->setValidator(v);
            }
            if (c.tipo == Tipo::Inteiro) e->setValidator(new QIntValidator(0, 999999999, e));
            if (c.tipo == Tipo::Real) {
                auto* v = new QDoubleValidator(e);
                v->setLocale(brasil());
                v->setNotation(QDoubleValidator::StandardNotation);
                e->setValidator(v);
            }
            const Tipo tipo = c.tipo;
            // A column that the schema does not describe is read with the default domain for
            // floats.
            const formato::CampoNumero dominio = def ? def->numero : db::DominioPadrao(db::FieldType::Float);
            // Text is stored as typed, blanks included, while numbers are trimmed first. An
            // emptied number field becomes null rather than zero.
            connect(e, &QLineEdit::textEdited, this, [this, nome, tipo, dominio](const QString& t) {
                const QString s = t.trimmed();
                if (tipo == Tipo::Texto) definir(nome, t);
                else if (s.isEmpty()) definir(nome, QVariant());
                else if (tipo == Tipo::Inteiro) definir(nome, s.toLongLong());
                else {
                    // Typing passes through states that are not yet a number. Those are not
                    // stored, so the field keeps its last value until the text reads as one.
                    const formato::NumeroDigitado d = formato::LerNumeroDigitado(s, dominio);
                    if (d.leitura == formato::NumeroDigitado::Leitura::Numero) definir(nome, d.valor.toDouble());
                }
            });
            w = e;
        }
        }
        w->setObjectName(QStringLiteral("E") + nome);
        // Sends the control's key presses through eventFilter, which makes Enter move to the next
        // control.
        w->installEventFilter(this);
        rotulo->setBuddy(w);
        m_controles.insert(nome, w);
        m_rotulos.insert(nome, rotulo);
        if (c.coluna == 3) {
            const int l = linha[3]++;
            mensagens->addWidget(rotulo, l, 0);
            mensagens->addWidget(w, l, 1);
        } else {
            const int l = linha[c.coluna]++;
            // Each form column takes two grid columns, label then control: coluna 2 uses grid
            // columns 4 and 5. The stretches below therefore go to the odd ones, where the
            // controls are.
            grade->addWidget(rotulo, l, c.coluna * 2);
            grade->addWidget(w, l, c.coluna * 2 + 1);
        }
    }
    grade->setColumnStretch(1, 4);
    grade->setColumnStretch(3, 3);
    grade->setColumnStretch(5, 2);
    tudo->addStretch(1);
}

// Places the window on its first show only, since its subwindow does not exist yet in the
// constructor. Later shows keep the position the user gave it.
void TFEmpresa::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_posicionada) {
        m_posicionada = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->setGeometry(4, 4, 744, 442);
    }
}

// Copies the row into the controls, or blanks them when there is no row. A row being inserted
// counts as one even if the dataset is still empty. The flag turns away nested calls.
void TFEmpresa::carregar()
{
    if (m_carregando) return;
    m_carregando = true;
    const bool temLinha = m_empresa.Active() && (!m_empresa.IsEmpty() || m_empresa.state() == db::State::Insert);
    for (const Campo& c : kCampos) {
        const QString nome = QLatin1String(c.nome);
        QWidget* w = m_controles.value(nome);
        const db::Field* f = temLinha ? &m_empresa.FieldByName(nome) : nullptr;
        switch (c.tipo) {
        case Tipo::UF: m_uf->setCurrentText(f ? f->AsString() : QString()); break;
        // The city waits for carregarCidades after the loop, because its list depends on the state
        // chosen in m_uf.
        case Tipo::Cidade: break;
        case Tipo::Marca: static_cast<QCheckBox*>(w)->setChecked(f && f->AsString() == u"T"); break;
        case Tipo::Real: {
            auto* e = static_cast<QLineEdit*>(w);
            // Null shows as blank, so it stays distinct from zero. The shortest form adds no
            // padding: 0.65 appears as 0,65.
            e->setText(!f || f->IsNull() ? QString() : brasil().toString(f->AsFloat(), 'f', QLocale::FloatingPointShortest));
            break;
        }
        default: static_cast<QLineEdit*>(w)->setText(f ? f->AsString() : QString());
        }
    }
    carregarCidades();
    m_carregando = false;
}

// Refills the list for the state shown in m_uf and selects the stored code. The code comes from
// the dataset, not the list, so clearing the list does not lose it.
void TFEmpresa::carregarCidades()
{
    const QString codigo = m_empresa.Active() && (!m_empresa.IsEmpty() || m_empresa.state() == db::State::Insert)
        ? m_empresa.FieldByName(QStringLiteral("IBGECidade")).AsString()
        : QString();
    m_cidade->clear();
    const QString uf = m_uf->currentText();
    if (!uf.isEmpty()) {
        db::Query q(m_empresa.database(),
                    QStringLiteral("SELECT Cidade, IBGECidade FROM MunicipiosIBGE WHERE UF = :UF ORDER BY Cidade"));
        q.ParamByName(QStringLiteral("UF"), uf);
        for (q.Open(); !q.Eof(); q.Next())
            m_cidade->addItem(q.FieldByName(QStringLiteral("Cidade")).AsString(),
                              q.FieldByName(QStringLiteral("IBGECidade")).AsString());
    }
    // A code of another state shows no name, as a lookup would.
    m_cidade->setCurrentIndex(m_cidade->findData(codigo));
    // The list holds the state's cities: none to choose before the state is;
    // open to choice again, it takes its place in the Tab order.
    const bool antes = m_cidade->isEnabled();
    m_cidade->setEnabled(!uf.isEmpty());
    // The Tab order is redone only when the list changes between enabled and disabled in a visible
    // window.
    if (m_cidade->isEnabled() != antes && isVisible()) ui::OrdenarTabPelaLeitura(this);
}

// Opens an edit on the first change, so merely viewing the form leaves the row alone. An edit or
// insert already under way is continued.
void TFEmpresa::editar()
{
    if (m_empresa.state() == db::State::Edit || m_empresa.state() == db::State::Insert) return;
    if (m_empresa.IsEmpty()) {
        m_empresa.Insert();
        // The unticked box on a new row is "F", as the clerk sees it: an
        // empty regime stops the CT-e as not configured.
        if (QCheckBox* simples = qobject_cast<QCheckBox*>(m_controles.value(QStringLiteral("Simples"))))
            m_empresa.FieldByName(QStringLiteral("Simples")).SetValue(simples->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
    } else {
        m_empresa.Edit();
    }
}

// The single path from a control to the dataset. The flag is raised before editar, so a dataset
// notice arriving during the write does not make carregar overwrite what the user is typing. It
// must be lowered on failure too, or later changes would be ignored.
void TFEmpresa::definir(const QString& campo, const QVariant& valor)
{
    if (m_carregando) return;
    try {
        m_carregando = true;
        editar();
        m_empresa.FieldByName(campo).SetValue(valor);
        m_carregando = false;
    } catch (const ErroComMensagem& e) {
        // The form takes typing again.
        m_carregando = false;
        ui::ErroPadrao(e.mensagem());
    }
}

// With no edit pending there is nothing to save and closing goes ahead. A name made only of blanks
// counts as empty.
bool TFEmpresa::FecharEmpresa()
{
    const db::State s = m_empresa.state();
    if (s != db::State::Edit && s != db::State::Insert) return true;
    if (m_empresa.FieldByName(QStringLiteral("RazaoSocial")).AsString().trimmed().isEmpty()) {
        // A row without the company's name is not kept, and the edit is not
        // left behind for another window's post to write.
        m_empresa.Cancel();
        return true;
    }
    // A false result makes closeEvent ignore the request, which keeps the window and its edit.
    return ui::ExecutarAcao([&] {
        return m_empresa.Post();
    }, false);
}

void TFEmpresa::closeEvent(QCloseEvent* e)
{
    if (FecharEmpresa()) e->accept();
    else e->ignore();
}

// Returning true consumes Enter after the focus has moved; other keys go on to the control.
bool TFEmpresa::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // In the city list Enter moves on only while the list is closed.
            auto* combo = qobject_cast<QComboBox*>(o);
            if (combo && combo->view() && combo->view()->isVisible()) return false;
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TFEmpresa::OrvalisTaxasClick()
{
    if (!comandos::Registrado(QStringLiteral("TFOrvalisTaxas"))) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return;
    }
    if (QWidget* w = comandos::CriarJanela(QStringLiteral("TFOrvalisTaxas"))) {
        // A dialog's exec returns once it is closed, so the window can be deleted right after.
        // This function owns it.
        if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
        delete w;
    }
}

void RegistrarJanelaEmpresa()
{
    // The window edits the shared data module's company dataset: reopening
    // it reformats the tax number, and every window reading the company sees
    // what is saved at once.
    comandos::RegistrarJanela(QStringLiteral("TFEmpresa"), []() -> QWidget* {
        TDataModule1* dm = CriarDataModule1();
        // Without a data module there is no dataset to bind, so no window is created.
        return dm ? new TFEmpresa(dm->TEmpresa) : nullptr;
    });
}
