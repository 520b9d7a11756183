#pragma once
// The HUD as the gameplay tests see it: a screen manager with the ammunition
// count, the reload button, the hostage warning and the level progress, and the
// magazine's icons. Built in the test's world; the manager starts with the next
// frame (it reads reload_feature then).
#include <string>

#include "engine/core/GameObject.h"
#include "engine/scene/TemplateRef.h"
#include "engine/ui/Graphic.h"
#include "game/ui/HudWidgets.h"
#include "game/ui/UIManager.h"

struct ScreensProbe {
    Engine::Ref<UIManager> ui;
    Engine::Ref<UIBulletUpdater> magazine;

    static ScreensProbe Make() {
        ScreensProbe p;
        Engine::GameObject* root = Engine::GameObject::Create("Screens");
        root->SetActive(false);
        UIManager* ui = root->AddComponent<UIManager>();
        auto object = [root](const char* name, bool active) {
            Engine::GameObject* o = Engine::GameObject::Create(name, root->transform());
            o->SetActive(active);
            return o;
        };
        ui->TextAmmo.Reset(object("TextAmmo", true)->AddComponent<Engine::Label>());
        ui->TextAmmo->text = "-";
        ui->GoAmmoReloadButton.Reset(object("Reload", false));
        ui->View_DontKillHostage.Reset(object("DontKillHostage", false));
        ui->LevelProgressUIGO.Reset(object("LevelProgress", true));
        UIBulletUpdater* magazine = object("Bullets", true)->AddComponent<UIBulletUpdater>();
        magazine->BulletTemplate = Engine::TemplateRef("UI/BulletIcon");
        root->SetActive(true);
        p.ui.Reset(ui);
        p.magazine.Reset(magazine);
        return p;
    }

    int Icons() const { return magazine ? static_cast<int>(magazine->uiBullets.size()) : -1; }
    int Spent() const {
        int n = 0;
        if (magazine)
            for (const auto& b : magazine->uiBullets) n += b && !b->bulletActive;
        return n;
    }
    /// The ammunition count shown ("-" until something is written).
    std::string Ammo() const { return ui ? ui->TextAmmo->text : ""; }
    bool ReloadShown() const { return ui && ui->GoAmmoReloadButton->activeSelf(); }
    bool HostageWarning() const { return ui && ui->View_DontKillHostage->activeSelf(); }
    bool ProgressHidden() const { return ui && !ui->LevelProgressUIGO->activeSelf(); }
};
