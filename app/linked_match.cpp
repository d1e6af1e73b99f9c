// The application's side of a networked match (app/match_link.h): the lobby in place of the menu, the
// match started from what the host gives, its frames run by the link, the link's lines over the match, and
// the way back to the menu when the link ends.
#include "app/application.h"
#include "app/lobby_screen.h"
#include "app/match_settings.h"
#include "app/settings_file.h"
#include "platform/random.h"

namespace
{
constexpr uint32_t ENDING_MS = 5000; // why a networked match ended stays over the menu this long
constexpr RECT NOTICE_RECT{0, 80, 800, 110};

class LOBBY_MOUSE final : public MENU_MOUSE
{
  public:
    explicit LOBBY_MOUSE(MOUSE& mouse) : mouse(mouse) {}
    bool IsInside(int32_t left, int32_t top, int32_t right, int32_t bottom) const override
    {
        return mouse.IsInside(left, top, right, bottom);
    }
    bool Clicked(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        return mouse.Clicked(left, top, right, bottom);
    }
    void SetClickDelay(uint32_t milliseconds) override { mouse.SetClickDelay(milliseconds); }

  private:
    MOUSE& mouse;
};
} // namespace

void APPLICATION::ShowLobby(MATCH_LINK* link)
{
    m_pLink = link;
    m_pIntroVideo.reset();
    m_pIntroMusic.reset();
    m_introActive = false;
    m_musicSelect = 0;
    m_menuActive = true;
}

void APPLICATION::UpdateLobby()
{
    if (!m_pLink) return;
    LINK_START start;
    if (!m_pLink->Lobby(start)) return;
    m_menuActive = false;
    // Every game builds the same match: the host's seed, settings and difficulty.
    m_humanControl.reset();
    StopRecording();
    m_playback = {};
    m_seed = start.seed;
    difficultySetting = start.difficulty;
    SRand(m_seed);
    m_match.New(start.setup);
    m_match.humanPlayer = start.side;
    m_matchLoaded = true;
    StartRecording(start.setup);
    AfterPlayersCreated();
    m_fog.m_clearVisited = true;
    m_resultActive = m_surrendered = false;
    m_pace = NORMAL_PACE;
}

void APPLICATION::RenderJoinLastLine(const MENU_ART& art)
{
    LOBBY_MOUSE mouse(m_mouse);
    if (!m_pLink && joinAddress && RenderJoinLast(art, mouse, lastJoinAddress))
        m_pLink = joinAddress(lastJoinAddress);
}

bool APPLICATION::RenderLobbyState(const MENU_ART& art)
{
    if (!m_pLink) return false;
    LOBBY_MOUSE mouse(m_mouse);
    LOBBY_VIEW view;
    view.host = m_pLink->IsHost();
    view.ended = m_pLink->Ended();
    const std::string notice = m_pLink->Notice();
    view.line = !notice.empty() ? notice : view.host ? LOBBY_HOST_TEXT : LOBBY_JOIN_TEXT;
    for (const LINK_PERSON& p : m_pLink->People())
        view.people.emplace_back(p.side, p.name);
    switch (RenderLobby(art, mouse, view))
    {
    case LOBBY_CHOICE::START:
        m_pLink->Start();
        break;
    case LOBBY_CHOICE::BACK:
        m_pLink = nullptr;
        break;
    case LOBBY_CHOICE::NONE:
        break;
    }
    m_mouse.DrawCursor();
    return true;
}

bool APPLICATION::PlayLinked(float elapsed, const MATCH_HOOKS& hooks)
{
    const bool over = m_pLink->Play(m_match, elapsed, hooks, m_replay);
    if (!over) return false;
    // Over for everyone is the result screen; the host gone or a state that differed go back to the menu
    // with the reason, the replay kept.
    const std::string why = m_pLink->Notice();
    if (why.empty()) return true;
    m_linkEnding = why;
    m_linkEndingUntil = tickCount() + ENDING_MS;
    m_pLink = nullptr;
    m_menuActive = true;
    EndMatch();
    return false;
}

void APPLICATION::RenderLinkNotice()
{
    const bool ending = int32_t(m_linkEndingUntil - tickCount()) > 0;
    const std::string line = m_pLink && !m_menuActive ? m_pLink->Notice() : ending ? m_linkEnding : "";
    if (m_pFont && !line.empty()) m_pFont->DrawText(line, NOTICE_RECT, TEXT_CENTER | TEXT_NOCLIP, 0xFFFFFF00);
}

void APPLICATION::LeaveLink()
{
    if (m_pLink) m_pLink->Leave();
    m_pLink = nullptr;
}
