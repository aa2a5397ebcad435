/*
 * Holds the common run of the report windows and the header data their layouts print. Executar
 * checks the right, calls the window's Rodar under the hourglass and then decides between closing
 * and staying open; Rodar reaches the preview through Mostrar. The lists made by Lista are
 * recorded in m_listas, from which Escolha, Restringir and Restricoes tell a real choice from the
 * "no restriction" entry. TituloPeriodo prints those choices under the period.
 */
#include "core/RelatorioParametros.h"

#include "core/Perfil.h"
#include "platform/db/Sql.h"
#include "platform/ui/Mensagens.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace core {

namespace {
// Profile switch that keeps a report's parameter window open after a run.
constexpr int kNF62 = 62;
// Millimetres of a height the layouts give in pixels at 96 dpi.
double mm(double pixels) { return pixels * 25.4 / 96.0; }
}

report::DadosEmpresa DadosEmpresaRelatorio(db::Database& banco)
{
    // The values are taken by position, so the order of the columns must stay that of the fields
    // of report::DadosEmpresa. `st` has to outlive `q`, which refers into it.
    const db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT RazaoSocial, Endereco, Bairro, Cidade, UF, CGC, Inscricao, Email FROM Cad_Empresa"));
    QSqlQuery& q = *st;
    report::DadosEmpresa e;
    if (q.next()) {
        const auto s = [&q](int i) { return q.value(i).toString(); };
        e = {s(0), s(1), s(2), s(3), s(4), s(5), s(6), s(7)};
    }
    return e;
}

void MostrarPrevia(report::Report& r, QWidget* pai)
{
    // The preview is for the user to read: the arrow, not the hourglass.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    r.preview(pai);
    // Qt stacks override cursors: this takes off only the arrow, and the hourglass of the
    // surrounding run shows again.
    QGuiApplication::restoreOverrideCursor();
}

void TituloPeriodo(report::Report& r, const QDate& inicio, const QDate& fim, const QList<Restricao>& restricoes)
{
    const double w = r.contentWidth();
    report::Band& tit = r.titleBand();
    // The title sits in the middle, between the period and the printing time.
    for (auto& item : tit.items)
        if (auto* t = dynamic_cast<report::Text*>(item.get()); t && t->system == report::SystemData::None) {
            // 45 is the width of the period's label below; leaving as much on the right keeps the
            // title centred on the page. The break limits the move to the first text without
            // system data.
            t->rect = QRectF(45, t->rect.y(), w - 90, t->rect.height());
            t->alignment = Qt::AlignHCenter | Qt::AlignTop;
            break;
        }
    report::Text& periodo = tit.label(0, 2, 45, 5,
                                      inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ")
                                          + fim.toString(QStringLiteral("dd/MM/yyyy")));
    periodo.font = report::fontePadrao(8);
    const double largura = w / 3;
    int n = 0;
    for (const Restricao& res : restricoes) {
        if (res.valor.isEmpty()) continue;
        const double y = 10 + 5 * (n / 3);
        const double x = largura * (n % 3);
        report::Text& leg = tit.label(x, y, 22, 4.5, res.legenda);
        leg.font = report::fontePadrao(8, true);
        tit.label(x + 22, y, largura - 24, 4.5, res.valor).font = report::fontePadrao(8);
        ++n;
    }
    // About 22.5 mm for 85 pixels and 18.5 mm for 70. The maximum keeps a band that the layout
    // already made taller.
    if (n > 3) tit.height = std::max(tit.height, mm(85));
    else if (n > 0) tit.height = std::max(tit.height, mm(70));
}

JanelaRelatorio::JanelaRelatorio(QWidget* parent) : ui::JanelaParametros(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const auto data = [this] {
        auto* d = new QDateEdit(QDate::currentDate(), this);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        return d;
    };
    DTPInicio = data();
    DTPInicio->setObjectName(QStringLiteral("DTPInicio"));
    DTPFinal = data();
    DTPFinal->setObjectName(QStringLiteral("DTPFinal"));
    BitBtn1 = new QPushButton(QStringLiteral("Executar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // An auto-default button of a dialog can be pressed by Enter in another field, which would
    // start the report while the dates are still being typed.
    BitBtn1->setAutoDefault(false);

    Campos = new QFormLayout;
    Campos->addRow(QStringLiteral("Inicial"), DTPInicio);
    Campos->addRow(QStringLiteral("Final"), DTPFinal);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(Campos);
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);
    connect(BitBtn1, &QPushButton::clicked, this, &JanelaRelatorio::Executar);
    mostrar = [this](report::Report& r) { MostrarPrevia(r, this); };
}

QDate JanelaRelatorio::Inicio() const { return DTPInicio->date(); }
QDate JanelaRelatorio::Fim() const { return DTPFinal->date(); }

void JanelaRelatorio::PeriodoHoje()
{
    DTPInicio->setDate(QDate::currentDate());
    DTPFinal->setDate(QDate::currentDate());
}

QComboBox* JanelaRelatorio::Lista(const QString& rotulo, const QStringList& itens, const QString& todos)
{
    auto* lista = new QComboBox(this);
    lista->setEditable(false);
    if (!todos.isEmpty()) lista->addItem(todos);
    lista->addItems(itens);
    lista->setCurrentIndex(0);
    Campos->addRow(rotulo, lista);
    m_listas.append({lista, rotulo, !todos.isEmpty()});
    return lista;
}

QString JanelaRelatorio::Escolha(const QComboBox* lista) const
{
    for (const ListaRelatorio& l : m_listas)
        if (l.lista == lista && l.temTodos && lista->currentIndex() <= 0) return {};
    return lista->currentText();
}

// Condition and value are added together or not at all, so the placeholders and the bound values
// keep the same count and order.
void JanelaRelatorio::Restringir(const QComboBox* lista, const QString& campo, QStringList& condicoes,
                                 QVariantList& valores) const
{
    const QString escolha = Escolha(lista);
    if (escolha.isEmpty()) return;
    condicoes << campo + QStringLiteral(" = ?");
    valores << escolha;
}

QList<Restricao> JanelaRelatorio::Restricoes() const
{
    QList<Restricao> r;
    for (const ListaRelatorio& l : m_listas)
        if (l.temTodos && l.lista->currentIndex() > 0) r.append({l.rotulo + u':', l.lista->currentText()});
    return r;
}

void JanelaRelatorio::Mostrar(report::Report& r)
{
    if (mostrar) mostrar(r);
}

void JanelaRelatorio::Executar()
{
    if (DireitoExigido && !direitos::Verificar(*DireitoExigido)) return;
    m_interrompida = false;
    // The hourglass lives inside the lambda, so it is gone before an error thrown by Rodar can be
    // handled outside. After a failed run the function returns without closing.
    if (!ui::ExecutarAcao([&] {
        ui::CursorEspera espera;
        Rodar();
    })) return;
    if (m_interrompida) return;
    // OutroPerfilFicaAberta counts only while FicaAbertaComNF62 is true; PerfisFicaAberta below is
    // looked at in either case.
    if (FicaAbertaComNF62 && (perfil::Ativo(kNF62) || (OutroPerfilFicaAberta > 0 && perfil::Ativo(OutroPerfilFicaAberta))))
        return;
    for (int n : std::as_const(PerfisFicaAberta))
        if (perfil::Ativo(n)) return;
    accept();
}

}
