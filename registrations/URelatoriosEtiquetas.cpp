#include "registrations/URelatoriosEtiquetas.h"

#include "registrations/UClasseClientes.h"
#include "registrations/UCurvaABCProdutos.h"
#include "core/Comandos.h"
#include "platform/db/Sql.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QAbstractItemView>
#include <QKeyEvent>

namespace registrations {

void RegistrarRelatoriosEtiquetas()
{
    comandos::RegistrarRotina(QStringLiteral("CurvaABCProdutos"), [] { TMICurvaProdutosClick(); });
    comandos::RegistrarRotina(QStringLiteral("CriarClasseClientes"), [] { TMIClasseClick(); });
}

report::DadosEmpresa DadosEmpresaRelatorio(db::Database& banco)
{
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

JanelaParametros::JanelaParametros(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Parâmetros"));
}

void JanelaParametros::showEvent(QShowEvent* e)
{
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);
    QDialog::showEvent(e);
}

bool JanelaParametros::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            if (auto* b = qobject_cast<QAbstractButton*>(o)) {
                b->click();
                return true;
            }
            auto* combo = qobject_cast<QComboBox*>(o);
            if (combo && combo->view() && combo->view()->isVisible()) return false;
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

CursorEspera::CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
CursorEspera::~CursorEspera() { QApplication::restoreOverrideCursor(); }

}
