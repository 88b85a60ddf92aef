// The shared vocabulary of the game: preference keys, object names, tags, numeric tiers, scene
// names and product information. Every member is a compile-time constant; texts are plain ASCII
// and compared case-sensitively wherever they are used.
#pragma once

namespace tinwing::game {

// Keys of the persistent preference store. A missing key reads as 0 / 0.0.
struct Prefs {
  static constexpr const char* FirstGameRun =
      "FirstGameRun";  // int, 1 once first-run defaults were written
  static constexpr const char* MoneyInBank = "MoneyInBank";  // int, coins in the bank
  static constexpr const char* CurrentMoney = "CurrentMoney";
  static constexpr const char* PlayerId = "PlayerId";  // int, catalog index flown
  static constexpr const char* MissionId = "MissionId";
  static constexpr const char* LevelId = "LevelId";
  static constexpr const char* TotalLevelsUnlocked = "TotalLevelsUnlocked";
  static constexpr const char* SdrTouchPadSenitivityVal = "SdrTouchPadSenitivityVal";
  static constexpr const char* SdrSfxVal = "SdrSfxVal";      // float, effects slider (dB)
  static constexpr const char* SdrMusicVal = "SdrMusicVal";  // float, music slider (dB)
  static constexpr const char* SdrVignetteVal = "SdrVignetteVal";
  static constexpr const char* SdrColorSatVal = "SdrColorSatVal";
  static constexpr const char* TglRain = "TglRain";
  static constexpr const char* ControlType = "ControlType";  // int, 0 buttons, 1 tilt
  static constexpr const char* MagnetTime = "MagnetTime";
  static constexpr const char* NitroTime = "NitroTime";
  static constexpr const char* ShieldTime = "ShieldTime";
  // floats, the device acceleration (in g) measured in the rest pose; read by Accelerometer
  static constexpr const char* AccelerometerX = "AccelerometerX";
  static constexpr const char* AccelerometerY = "AccelerometerY";
  static constexpr const char* AccelerometerZ = "AccelerometerZ";
  // int, the longest distance ever flown in a run (the level-complete panel's personal best)
  static constexpr const char* BestDistance = "BestDistance";
  // int, 1 = Up raises the nose; 0 (the default) = Up lowers it, like a flight stick
  static constexpr const char* InvertVertical = "InvertVertical";
  // ints, 1 = on, 0 = off; read with ReadSwitch and the default given beside each.
  static constexpr const char* GhostOn = "GhostOn";                  // default on
  static constexpr const char* ColourBlindLook = "ColourBlindLook";  // default off
  static constexpr const char* LargeHud = "LargeHud";                // default off
  static constexpr const char* ReducedMotion = "ReducedMotion";      // default off
  static constexpr const char* RumbleOn = "RumbleOn";                // default on
  // ints per day, the prefix followed by the date ("DailyBest.2026-12-23"): the longest daily
  // flight of that day, and the most coins collected in one daily flight of that day.
  static constexpr const char* DailyBestPrefix = "DailyBest.";
  static constexpr const char* DailyCoinsPrefix = "DailyCoins.";
  // Appended to a catalog record's Name to form its ownership key (int, exactly 1 = owned).
  static constexpr const char* OwnedSuffix = "On";
};

// Object names and further keys.
struct Names {
  static constexpr const char* plane_Magnet = "Plane_Magnet";  // airplane child: magnet effect
  static constexpr const char* plane_Nitro = "Plane_Nitro";    // airplane child: nitro effect
  static constexpr const char* plane_Shield = "Plane_Shield";  // airplane child: shield effect
  static constexpr const char* coinSilver = "CoinSilver";
  static constexpr const char* coinGold = "CoinGold";
  static constexpr const char* firstGameRun = "FirstGameRun";
  static constexpr const char* music = "Music";
  static constexpr const char* sound = "Sound";
  static constexpr const char* musicValue = "MusicValue";
  static constexpr const char* soundValue = "SoundValue";
  static constexpr const char* currentPlayerPlane = "CurrentPlayerPlane";
  static constexpr const char* airPlane1_Speed = "AirPlane1_Speed";
  static constexpr const char* airPlane1_Armor = "AirPlane1_Armor";
  static constexpr const char* airPlane1_Battery = "AirPlane1_Battery";
  static constexpr const char* airPlane2_Speed = "AirPlane2_Speed";
  static constexpr const char* airPlane2_Armor = "AirPlane2_Armor";
  static constexpr const char* airPlane2_Battery = "AirPlane2_Battery";
  static constexpr const char* airPlane3_Speed = "AirPlane3_Speed";
  static constexpr const char* airPlane3_Armor = "AirPlane3_Armor";
  static constexpr const char* airPlane3_Battery = "AirPlane3_Battery";
  static constexpr const char* airPlane4_Speed = "AirPlane4_Speed";
  static constexpr const char* airPlane4_Armor = "AirPlane4_Armor";
  static constexpr const char* airPlane4_Battery = "AirPlane4_Battery";
  static constexpr const char* airplaneSpeed = "AirplaneSpeed";
  static constexpr const char* sensitivityValue = "SensitivityValue";
  // Name of the object that marks where the player's airplane is created.
  static constexpr const char* playerSpawnPoint = "PlayerSpawnPoint";
};

// Tags that scene objects carry.
struct Tags {
  static constexpr const char* GameController = "GameController";
  static constexpr const char* Player = "Player";
  static constexpr const char* Enemy = "Enemy";
  static constexpr const char* Battery = "Battery";
  static constexpr const char* Coin = "Coin";
  static constexpr const char* CoinSilver = "CoinSilver";
  static constexpr const char* CoinGold = "CoinGold";
  static constexpr const char* PowerPickup = "PowerPickup";
  static constexpr const char* MainMenu = "MainMenu";
  static constexpr const char* Settings = "Settings";
  static constexpr const char* Quit = "Quit";
  static constexpr const char* MusicOn = "MusicOn";
  static constexpr const char* MusicOff = "MusicOff";
  static constexpr const char* SoundOn = "SoundOn";
  static constexpr const char* SoundOff = "SoundOff";
};

// Numeric tiers. The live airplane figures come from the catalog; these are the reference tiers.
struct Values {
  static constexpr int CoinSilverValue = 1;
  static constexpr int CoinGoldValue = 100;
  static constexpr int BatteryType1 = 1;
  static constexpr int BatteryType2 = 2;
  static constexpr int BatteryType3 = 3;
  static constexpr float BatteryType1Charge = 10.0f;
  static constexpr float BatteryType2Charge = 20.0f;
  static constexpr float BatteryType3Charge = 30.0f;
  static constexpr float TotalBattery1Charge = 100.0f;
  static constexpr float TotalBattery2Charge = 150.0f;
  static constexpr float TotalBattery3Charge = 200.0f;
  static constexpr float MagnetTime1 = 5.0f;
  static constexpr float MagnetTime2 = 10.0f;
  static constexpr float MagnetTime3 = 15.0f;
  static constexpr float NitroTime1 = 5.0f;
  static constexpr float NitroTime2 = 10.0f;
  static constexpr float NitroTime3 = 15.0f;
  static constexpr float ShieldTime1 = 5.0f;
  static constexpr float ShieldTime2 = 10.0f;
  static constexpr float ShieldTime3 = 15.0f;
  static constexpr int Airplane1Price = 0;
  static constexpr float Airplane1Speed = 100.0f;
  static constexpr float Airplane1Armor = 80.0f;
  static constexpr float Airplane1Battery = 80.0f;
  static constexpr float Airplane2Price = 1000.0f;
  static constexpr float Airplane2Speed = 100.0f;
  static constexpr float Airplane2Armor = 120.0f;
  static constexpr float Airplane2Battery = 80.0f;
  static constexpr float Airplane3Price = 5000.0f;
  static constexpr float Airplane3Speed = 120.0f;
  static constexpr float Airplane3Armor = 100.0f;
  static constexpr float Airplane3Battery = 110.0f;
  static constexpr float Airplane4Price = 10000.0f;
  static constexpr float Airplane4Speed = 150.0f;
  static constexpr float Airplane4Armor = 160.0f;
  static constexpr float Airplane4Battery = 140.0f;
  static constexpr int ControlTypeButtons = 0;        // "ControlType": on-screen joystick
  static constexpr int ControlTypeAccelerometer = 1;  // "ControlType": device tilt
};

// Scene names. Build index 3 and above are gameplay scenes.
struct Scenes {
  static constexpr const char* MainMenu = "S1_MainMenu";
  static constexpr const char* SelectMission = "S2_SelectMission";
  static constexpr const char* SelectLevel = "S2_SelectLevel";
  static constexpr const char* Scene1 = "S3_CityToy";
  static constexpr const char* Scene2 = "S3_GamePlay";
  static constexpr const char* Scene3 = "S3_GamePlay";
  static constexpr int MainMenuBuildIndex = 1;
  static constexpr int SelectLevelBuildIndex = 2;
  // Lowest build index of a gameplay scene.
  static constexpr int FirstGameplayBuildIndex = 3;
  static constexpr bool IsGameplay(int buildIndex) { return buildIndex >= FirstGameplayBuildIndex; }
};

// Product information: release data. The identifiers configure nothing (there is no advertising
// or social-network code) and are left empty. The links the buttons open (store, rating,
// more games, privacy policy, cross-promotion) are configuration in content: see ProductLinks.
class ProductInfo {
 public:
  static constexpr const char* ProductName = "Tinwing";
  static constexpr const char* BundleId = "org.tinwing.game";
  static constexpr const char* BundleVersion = "1.0";
  static constexpr const char* BundleVersionCode = "1";
  static constexpr const char* FacebookAppId = "";
  static constexpr const char* AdmobAppId = "";
  static constexpr const char* AdmobBannerId = "";
  static constexpr const char* AdmobInterstitialId = "";
  static constexpr const char* AdmobRewardedVideoId = "";
  static constexpr const char* AdmobNativeAdvancedId = "";
  static constexpr const char* AdmobNativeExpressSmallTemplateId = "";
  static constexpr const char* AdmobNativeExpressLargeTemplateId = "";
  static constexpr const char* AdmobAppIdTest = "";
  static constexpr const char* AdmobBannerIdTest = "";
  static constexpr const char* AdmobInterstitialIdTest = "";
  static constexpr const char* AdmobRewardedVideoIdTest = "";
  static constexpr const char* AdmobNativeAdvancedIdTest = "";
  static constexpr const char* AdmobNativeExpressSmallTemplateIdTest = "";
  static constexpr const char* AdmobNativeExpressLargeTemplateIdTest = "";
  static constexpr const char* SecondNetworkPublisherId = "";
  static constexpr const char* SecondNetworkPublisherIdTest = "";
  static constexpr const char* SecondNetworkThirdPublisherId = "";
  static constexpr const char* ThirdServiceGameId = "";
  static constexpr const char* ThirdServiceGameIdTest = "";

 private:
  static constexpr const char* CompanyName = "Tinwing Makers";
};

}  // namespace tinwing::game
