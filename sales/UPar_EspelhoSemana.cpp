/*
 * Holds the parameter windows of the two graphs. In both, Rodar reads the figures for the chosen
 * period, builds the report from them and shows it. The weekly window also watches its two date
 * boxes and warns when the period does not run from a Sunday to a Saturday.
 */
#include "sales/UPar_EspelhoSemana.h"

#include "platform/ui/Mensagens.h"
#include "sales/ListasRelatorio.h"
#include "sales/UGra_Atendimento.h"
#include "sales/UGra_EspelhoSemana.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QTimer>

TFPar_EspelhoSemana::TFPar_EspelhoSemana(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setMinimumWidth(sales::listas::LarguraJanela);
    FicaAbertaComNF62 = false;
    DTPInicio->installEventFilter(this);
    DTPFinal->installEventFilter(this);
}

bool TFPar_EspelhoSemana::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && (o == DTPInicio || o == DTPFinal)) {
        // Only the user moving to another control: not a pop-up, the
        // calendar, another window, nor the focus put back by a warning
        // (which would bounce between the two boxes).
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(e)->reason();
        if (motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason || motivo == Qt::MouseFocusReason
            || motivo == Qt::ShortcutFocusReason) {
            // The zero timer lets the focus change finish before the check opens a message and
            // moves the focus again. Having this window as its context, the call is dropped if the
            // window is destroyed first.
            if (o == DTPInicio) QTimer::singleShot(0, this, &TFPar_EspelhoSemana::DTPInicioExit);
            else QTimer::singleShot(0, this, &TFPar_EspelhoSemana::DTPFinalExit);
        }
    }
    // The event is passed on in either case, so the date box still handles its own loss of focus.
    return core::JanelaRelatorio::eventFilter(o, e);
}

void TFPar_EspelhoSemana::DTPInicioExit()
{
    // The check runs later than the event, so the window may have been closed meanwhile; a hidden
    // window gives no warning.
    if (!isVisible() || DTPInicio->date().dayOfWeek() == Qt::Sunday) return;
    ui::ShowMessage(MensagemDomingo);
    DTPInicio->setFocus();
}

void TFPar_EspelhoSemana::DTPFinalExit()
{
    if (!isVisible() || DTPFinal->date().dayOfWeek() == Qt::Saturday) return;
    ui::ShowMessage(MensagemSabado);
    DTPFinal->setFocus();
}

void TFPar_EspelhoSemana::Rodar()
{
    const QList<sales::semanas::Semana> semanas = sales::semanas::Somas(m_banco, Inicio(), Fim());
    TFGra_EspelhoSemana r(semanas, core::DadosEmpresaRelatorio(m_banco), Inicio(), Fim());
    Mostrar(r);
}

TFPar_Atendimento::TFPar_Atendimento(db::Database& banco, QWidget* parent)
    : core::JanelaRelatorio(parent), m_banco(banco)
{
    setMinimumWidth(sales::listas::LarguraJanela);
    FicaAbertaComNF62 = false;
}

void TFPar_Atendimento::Rodar()
{
    const QList<sales::semanas::Hora> horas = sales::semanas::Atendimento(m_banco, Inicio(), Fim());
    TFGra_Atendimento r(horas, core::DadosEmpresaRelatorio(m_banco), Inicio(), Fim());
    Mostrar(r);
}
